// Runs of SQL files against the real PostgreSQL server: the statements as the server gets
// them, one report line each, dollar-quoted bodies, BEGIN ATOMIC bodies and escape strings
// kept whole, COPY data handed over as data; and the dialect each provider reads with.
#include <gtest/gtest.h>

#include <fstream>

#include "../core/authoring/sql_file_cases.h"
#include "support/test_support.h"

namespace {

using test_support::Env;

// Writes SQL text to a file, runs it with RunSqlFileStatements against live servers and checks the
// exact trace that the recording target keeps: its events, its report lines and the rows of the
// last result. The fixture holds one native PostgreSQL session that the target runs on, and the
// later tests open their own sessions, mainly through ODBC. After a run the tests read the
// server's state back, by a query or by a fresh dump, so a statement split at the wrong semicolon
// shows even where its report line looks right. The order inside a test matters: connect, run,
// compare, then drop what was created.
class SqlFileRunOnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stands before the first Env read, because the connection string below is built from the
        // test servers' settings.
        REQUIRE_TEST_SERVERS();
        // A fatal failure here makes gtest skip the test body, so no test runs its statements on a
        // session that did not open.
        ASSERT_EQ(
            doc_.OpenSession(
                "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "", ""),
            1);
    }
    // Each call overwrites the same f.sql and runs it on the fixture's session through target_,
    // whose record the test then reads.
    authoring::SqlFileRunResult Run(const std::string& bytes) {
        const std::string path = dir_.File("f.sql");
        // Binary mode keeps the \r\n and \n of the test text as written on any platform. The
        // stream is a temporary, so it is flushed and closed at the end of this statement, before
        // the run opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return authoring::RunSqlFileStatements(path, true, target_);
    }
    // The rows of one query, read after the run.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        // A second target on the same session: the query sees what the run left behind, while the
        // events and rows recorded in target_ stay as the run left them for later checks.
        authoring_test::RecordingSqlFileTarget probe(doc_);
        probe.RunStatement(sql);
        return probe.presentation.rows;
    }
    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    // Built from doc_, so it must be declared after it; members are destroyed in reverse order, so
    // the target also goes before the document it refers to.
    authoring_test::RecordingSqlFileTarget target_{doc_};
};

// A statement that ends the session's own connection on the server: its line, the line that
// the connection was lost, and no later statement.
TEST_F(SqlFileRunOnPostgres, ALostConnectionEndsTheRun) {
    EXPECT_EQ(Run("select 1;\nselect pg_terminate_backend(pg_backend_pid());\nselect 2;\n"),
              authoring::SqlFileRunResult::Done);
    // Three statements but only two "run" events: the second one's own error is reported first,
    // then the lost line, and "select 2" is not started. The run still returns Done, so the lost
    // line and the session's state are what tell this end from a normal one.
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - 1\trecords returned", "run",
                                        "error in query", authoring::kSqlFileLostLine}));
    EXPECT_EQ(doc_.m_bConnected, 0);
}

TEST_F(SqlFileRunOnPostgres, StatementsReportAndTheRunGoesOnAfterAFailure) {
    // The table and the function are real objects on a shared server, not temporary ones, so
    // unique names keep runs from colliding.
    const std::string t = test_support::UniqueName("sqlfile");
    const std::string f = test_support::UniqueName("sqlfile_fn");
    // Eight statements with semicolons in places that must not split them: in 'a;b' and 'it''s;',
    // in the line comment, all through the $body$ text and in the block comment. The line comment
    // gets no run of its own.
    EXPECT_EQ(Run("create table " + t + " (a text);\r\n" +                          //
                  "insert into " + t + " values ('a;b'), ('it''s;');\r\n" +         //
                  "-- a comment; not a statement end\r\n" +                         //
                  "create function " + f + "() returns int as $body$\r\n" +         //
                  "begin perform 1; return 1; end; $body$ language plpgsql;\r\n" +  //
                  "select a from " + t + " order by a;\r\n" +                       //
                  "select * from no_such_table_at_all;\r\n" +                       //
                  "select /* ; */ count(*) from " + t + ";\r\n" +                   //
                  "drop function " + f + ";\r\n" + "drop table " + t + ";\r\n"),
              authoring::SqlFileRunResult::Done);
    // One "run" and one report for each of the eight statements. A "refresh" follows the report of
    // the four that create or drop something; the insert, the selects and the failing statement
    // bring none.
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run",     "query OK - no records returned",
                                        "refresh",                                    //
                                        "run",     "query OK - no records returned",  //
                                        "run",     "query OK - no records returned",
                                        "refresh",                                    //
                                        "run",     "query OK - 2\trecords returned",  //
                                        "run",     "error in query",                  //
                                        "run",     "query OK - 1\trecords returned",  //
                                        "run",     "query OK - no records returned",
                                        "refresh",  //
                                        "run",     "query OK - no records returned",
                                        "refresh"}));
    // The rows are those of the last statement that returned any: the count replaced the two rows
    // of the earlier select, and the two drops after it did not clear them.
    EXPECT_EQ(target_.presentation.rows, (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(SqlFileRunOnPostgres, CopyFromStdinHandsItsDataOverAndReportsTheRowsCopied) {
    const std::string t = test_support::UniqueName("sqlfile_copy");
    // The data lines would do harm if read as SQL: the first would drop the table, and the "$$" of
    // the second would open a quoted body that swallows the rest. Data after a COPY that fails
    // must be passed over too, or "4\tnot a statement;" would run and add a report line.
    EXPECT_EQ(Run("create table " + t + " (a int, b text);\r\n" +             //
                  "COPY " + t + " (a, b) FROM stdin;\r\n" +                   //
                  "1\tdrop table " + t + ";\r\n" +                            //
                  "2\t$$ begin\r\n" +                                         //
                  "3\tx\\r\\ny\r\n" +                                         //
                  "\\.\r\n" +                                                 //
                  "select count(*) from " + t + ";\r\n" +                     //
                  "COPY no_such_table_at_all FROM stdin;\n" +                 //
                  "4\tnot a statement;\n" +                                   //
                  "\\.\n" +                                                   //
                  "COPY " + t + " (a) FROM stdin;\n5\nnot a number\n\\.\n" +  //
                  "select count(*) from " + t + ";\n"),
              authoring::SqlFileRunResult::Done);
    // Six statements, six runs. A COPY reports its copied rows in the wording of a select, so
    // three data lines give "3\trecords returned".
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - no records returned", "refresh",  //
                                        "run", "query OK - 3\trecords returned",             //
                                        "run", "query OK - 1\trecords returned",             //
                                        "run", "error in query",                             //
                                        "run", "error in query",                             //
                                        "run", "query OK - 1\trecords returned"}));
    // Still 3 after the last COPY: its line "5" was valid, but "not a number" failed the whole
    // command, and PostgreSQL keeps no row of a failed COPY.
    EXPECT_EQ(target_.presentation.rows, (std::vector<std::vector<std::string>>{{"3"}}));
    // The CR that ends each data line is not part of the value, while the escaped \r\n inside the
    // third line is decoded to a real CR and LF.
    EXPECT_EQ(Rows("select a, b from " + t + " order by a"),
              (std::vector<std::vector<std::string>>{
                  {"1", "drop table " + t + ";"}, {"2", "$$ begin"}, {"3", "x\r\ny"}}));
    Rows("drop table " + t);
}

TEST_F(SqlFileRunOnPostgres, EscapeStringsCommentsAtomicBodiesAndTriggersOnABeginColumn) {
    // The function and procedure names derive from the table's, so one unique name covers all
    // three objects.
    const std::string t = test_support::UniqueName("sqlfile_dialect");
    const std::string f = t + "_touch";
    const std::string p = t + "_add";
    EXPECT_EQ(Run("\xEF\xBB\xBF\\restrict k3Y\n"
                  "create table " +
                  t + " (begin int, m text);\n" + "insert into " + t +
                  " values (1, E'it\\'s; escaped'), (2, U&'d\\0061t;');\n" +
                  "/* outer /* inner; */ still; a comment */\n" + "create function " + f +
                  "() returns trigger language plpgsql as $$\n" +
                  "begin new.m := new.m || ';'; return new; end $$;\n" +
                  "CREATE TRIGGER touch BEFORE UPDATE ON " + t + " FOR EACH ROW\n" +
                  "  WHEN ((old.begin IS DISTINCT FROM new.begin)) EXECUTE FUNCTION " + f +
                  "();\n" + "create procedure " + p + "() language sql begin atomic\n" +
                  "  insert into " + t + " values (3, 'from the body; at call time');\n" +
                  "  select case when true then 1 else 0 end;\n" + "end;\n" +
                  "select count(*) from " + t + ";\n" + "call " + p + "();\n" + "update " + t +
                  " set begin = 10 where begin = 1;\n" + "drop procedure " + p + ";\n" +
                  "\\unrestrict k3Y\n"),
              authoring::SqlFileRunResult::Done);
    std::vector<std::string> expected{"client command skipped - \\restrict"};
    // Create table, insert, create function, create trigger and create procedure.
    for (int i = 0; i < 5; ++i) expected.push_back("query OK - no records returned");
    expected.push_back("query OK - 1\trecords returned");
    // The call, the update and the drop of the procedure; the call reports no records although its
    // body ends in a select.
    for (int i = 0; i < 3; ++i) expected.push_back("query OK - no records returned");
    expected.push_back("client command skipped - \\unrestrict");
    EXPECT_EQ(target_.reports, expected);
    // The body's insert ran once, at the call, not while the file was read.
    EXPECT_EQ(target_.presentation.rows, (std::vector<std::vector<std::string>>{{"2"}}));
    // Row 1 became 10 through the update, whose trigger added the final ";" to "it's; escaped".
    // Row 2 shows \0061 decoded to "a", and row 3 comes from the procedure's body. The column is
    // an int, so 10 sorts last.
    EXPECT_EQ(Rows("select begin, m from " + t + " order by begin"),
              (std::vector<std::vector<std::string>>{
                  {"2", "dat;"}, {"3", "from the body; at call time"}, {"10", "it's; escaped;"}}));
    // The table goes first and takes its trigger with it; while the trigger exists, PostgreSQL
    // refuses to drop the function it uses.
    Rows("drop table " + t);
    Rows("drop function " + f);
}

// Native providers read with their database's dialect, and ODBC with the dialect its driver's
// DBMS name tells; COPY data reaches only the native PostgreSQL provider.
TEST(SqlDialectOfAConnection, EachProviderAndTheDbmsNameOfAnOdbcDriver) {
    REQUIRE_TEST_SERVERS();
    test_support::TempDir dir;
    struct Case {
        std::string connection;
        sql::Dialect dialect;
        bool copyData;
    };
    // The same PostgreSQL server appears twice, native and through ODBC: both expect the Postgres
    // dialect, but only the native one takes COPY data, so the dialect alone does not decide that.
    const Case cases[] = {
        {"Provider=SQLite;Data Source=" + dir.File("d.db") + ";", sql::Dialect::Sqlite, false},
        {"Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};",
         sql::Dialect::Postgres, true},
        {"DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";", sql::Dialect::Postgres, false},
        {"DSN=" + Env("TARVOLENT_ODBC_SQLITE_DSN") + ";", sql::Dialect::Sqlite, false},
        {"DSN=" + Env("TARVOLENT_ODBC_MARIADB_DSN") + ";UID=" + Env("TARVOLENT_MARIADB_USER") +
             ";PWD={" + Env("TARVOLENT_MARIADB_PASSWORD") + "};",
         sql::Dialect::MySql, false},
    };
    for (const Case& c : cases) {
        CBrindlexDoc doc;
        ASSERT_EQ(doc.OpenSession(c.connection, "", ""), 1) << c.connection;
        EXPECT_EQ(doc.SqlDialect(), c.dialect) << c.connection;
        EXPECT_EQ(doc.m_pConnection->TakesCopyData(), c.copyData) << c.connection;
        doc.Disconnect();
        // The dialect belongs to the open connection: after a disconnect it falls back to Common
        // and does not keep the last server's.
        EXPECT_EQ(doc.SqlDialect(), sql::Dialect::Common);
    }
}

// Through ODBC the file splits by PostgreSQL's rules, and a COPY's data is skipped whole.
TEST(SqlFileRunThroughOdbc, PostgresRulesAndCopyDataSkipped) {
    REQUIRE_TEST_SERVERS();
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";", "", ""), 1);
    authoring_test::RecordingSqlFileTarget target(doc);
    test_support::TempDir dir;
    const std::string t = test_support::UniqueName("sqlfile_odbc");
    const std::string path = dir.File("f.sql");
    // The only data line of the COPY is a drop of the table itself. Were it run as a statement,
    // the select after it would fail instead of returning its row.
    std::ofstream(path, std::ios::binary)
        << "create table " + t + " (m text);\n" + "insert into " + t + " values (E'a\\'; b');\n" +
               "COPY " + t + " FROM stdin;\n" + "drop table " + t + ";\n\\.\n" + "select m from " +
               t + ";\n" + "drop table " + t + ";\n";
    EXPECT_EQ(authoring::RunSqlFileStatements(path, true, target),
              authoring::SqlFileRunResult::Done);
    // Five statements, five lines: the COPY gets its own "not taken" line in place of an error,
    // and its data adds none.
    EXPECT_EQ(target.reports,
              (std::vector<std::string>{
                  "query OK - no records returned", "query OK - no records returned",
                  authoring::kSqlFileCopyNotTakenLine, "query OK - 1\trecords returned",
                  "query OK - no records returned"}));
    EXPECT_EQ(target.presentation.rows, (std::vector<std::vector<std::string>>{{"a'; b"}}));
}

// A run of the mariadb client (as the test user, over TCP) on database `database`: its
// output, or a failure of the test.
std::string MariaDb(const std::vector<std::string>& args, const std::string& program = "mariadb") {
    // --no-defaults has to be the first option for the MariaDB programs to accept it. The numeric
    // host forces TCP, where "localhost" would mean the local socket.
    std::vector<std::string> command{program,
                                     "--no-defaults",
                                     "--host=127.0.0.1",
                                     "--port=" + Env("TARVOLENT_MARIADB_PORT"),
                                     "--user=" + Env("TARVOLENT_MARIADB_USER"),
                                     "--password=" + Env("TARVOLENT_MARIADB_PASSWORD"),
                                     "--default-character-set=utf8mb4"};
    command.insert(command.end(), args.begin(), args.end());
    std::string out;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot stand in a function that returns a string. After a failure the caller goes on with
    // whatever output there was.
    EXPECT_EQ(test_support::RunProgram(command, out), 0) << program << ": " << out;
    return out;
}

// A dump by mariadb-dump of a database with a trigger and a procedure (their bodies between
// DELIMITER lines, in /*! */ comments) runs as a SQL file through MariaDB's ODBC driver with
// the same result as the mariadb client gives: the two databases dump the same.
TEST(SqlFileRunThroughOdbc, AMariaDbDumpWithATriggerAndAProcedureRunsAsTheClientRunsIt) {
    REQUIRE_TEST_SERVERS();
    const std::string source = test_support::UniqueName("tarvolent_dump_src");
    const std::string viaClient = test_support::UniqueName("tarvolent_dump_client");
    const std::string viaProgram = test_support::UniqueName("tarvolent_dump_program");
    // Three databases: one to be dumped, and one for each way of loading that dump.
    MariaDb({"-e", "CREATE DATABASE " + source + "; CREATE DATABASE " + viaClient +
                       "; CREATE DATABASE " + viaProgram});
    test_support::TempDir dir;
    const std::string setup = dir.File("setup.sql");
    // Filled through the client, since DELIMITER is a client command that the server does not
    // know. The trigger turns 'first' into 'first;' on insert, and the call then renames row 2 to
    // 'renamed' by an update, which does not fire it. Semicolons, a "#", quotes, a backslash and a
    // newline inside the strings test the splitting of the dump.
    std::ofstream(setup, std::ios::binary)
        << "CREATE TABLE item (id int PRIMARY KEY, name varchar(40), note text);\n"
           "CREATE TABLE log (item int, said varchar(80));\n"
           "DELIMITER //\n"
           "CREATE TRIGGER item_log BEFORE INSERT ON item FOR EACH ROW BEGIN\n"
           "  SET NEW.name = concat(NEW.name, ';');\n"
           "  INSERT INTO log VALUES (NEW.id, 'added; \"quoted\" # not a comment');\n"
           "END//\n"
           "CREATE PROCEDURE rename_item(IN which int, IN called varchar(40)) BEGIN\n"
           "  UPDATE item SET name = called WHERE id = which;\n"
           "  SELECT count(*) FROM item;\n"
           "END//\n"
           "DELIMITER ;\n"
           "INSERT INTO item VALUES (1, 'first', 'it''s; \\\\ a \\\"line\\\"\\nand another'),\n"
           "  (2, 'second', NULL);\n"
           "CALL rename_item(2, 'renamed');\n";
    MariaDb({source, "-e", "source " + setup});
    const std::string dump = MariaDb({"--routines", "--triggers", source}, "mariadb-dump");
    // Without these lines in the dump the comparison could pass while the change of delimiter went
    // untested.
    ASSERT_NE(dump.find("DELIMITER ;;"), std::string::npos) << dump;
    const std::string path = dir.File("dump.sql");
    std::ofstream(path, std::ios::binary) << dump;

    // The reference result: the client loads the very file that the run below reads.
    MariaDb({viaClient, "-e", "source " + path});
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("DSN=" + Env("TARVOLENT_ODBC_MARIADB_DSN") + ";DATABASE=" +
                                  viaProgram + ";UID=" + Env("TARVOLENT_MARIADB_USER") + ";PWD={" +
                                  Env("TARVOLENT_MARIADB_PASSWORD") + "};",
                              "", ""),
              1);
    authoring_test::RecordingSqlFileTarget target(doc);
    EXPECT_EQ(authoring::RunSqlFileStatements(path, true, target),
              authoring::SqlFileRunResult::Done);
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(target.reports.empty());
    // Stricter than finding no errors: a "client command skipped" line would fail here too, so the
    // DELIMITER lines must not be reported that way.
    for (const std::string& line : target.reports) {
        EXPECT_TRUE(line.starts_with("query OK")) << line;
    }
    // Both as the server now holds them, the database's name aside.
    auto dumped = [](const std::string& database) {
        // The date and the comments are left out because the dump's header names the database and
        // the time, which differ between two equal databases.
        std::string text =
            MariaDb({"--routines", "--triggers", "--skip-dump-date", "--skip-comments", database},
                    "mariadb-dump");
        // Each pass replaces one occurrence and searches again from the start. It ends because
        // "DB" does not contain the longer database name.
        for (auto at = text.find(database); at != std::string::npos; at = text.find(database)) {
            text.replace(at, database.size(), "DB");
        }
        return text;
    };
    const std::string fromClient = dumped(viaClient);
    // Two dumps that both lack the trigger or the procedure would also be equal, so the reference
    // is checked for both first.
    EXPECT_NE(fromClient.find("TRIGGER"), std::string::npos);
    EXPECT_NE(fromClient.find("PROCEDURE"), std::string::npos);
    EXPECT_EQ(dumped(viaProgram), fromClient);
    // Closed first, so that this session no longer has viaProgram as its current database when it
    // is dropped.
    doc.Disconnect();
    MariaDb({"-e", "DROP DATABASE " + source + "; DROP DATABASE " + viaClient + "; DROP DATABASE " +
                       viaProgram});
}

}  // namespace
