// SQL files that nobody here wrote, each run through the program's SQL file run into a fresh
// database and through the reference client (psql -f, sqlite3 <) into another; the two
// databases must come out the same: the same objects, function, view and trigger definitions,
// and per table the same rows (count and a hash of the ordered rows). The corpus: pgTAP, contrib
// extension scripts as shipped and as CREATE EXTENSION runs them, the server's
// information_schema.sql, pg_dump plain and --inserts of a database with the constructs that
// trip a splitter, and sqlite3 .dump of such a database, with LF and with CR LF line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "../core/authoring/sql_file_cases.h"
#include "support/test_support.h"
#include "throwaway_databases.h"

namespace {

using test_support::Env;
using test_support::ReadFile;

constexpr const char* kShare = "/usr/share/postgresql/15";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using db_test::ErrorLines;
using db_test::Quoted;
using db_test::Shell;

// What is compared of a PostgreSQL database, written by psql itself.
const char* const kFingerprint = R"(\pset tuples_only on
\pset format unaligned
\pset pager off
SELECT 'schema ' || nspname FROM pg_namespace WHERE nspname !~ '^pg_' AND nspname <> 'information_schema' ORDER BY 1;
SELECT 'class ' || c.oid::regclass::text || ' ' || c.relkind::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'routine ' || p.oid::regprocedure::text || ' ' || p.prokind::text || E'\n' || CASE WHEN p.prokind IN ('f', 'p') THEN pg_get_functiondef(p.oid) ELSE '' END FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'type ' || t.oid::regtype::text || ' ' || t.typtype::text FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'operator ' || o.oid::regoperator::text FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'opclass ' || c.opcname || ' ' || c.opcmethod::regclass::text FROM pg_opclass c JOIN pg_namespace n ON n.oid = c.opcnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'constraint ' || c.conrelid::regclass::text || ' ' || c.conname || ' ' || pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'trigger ' || pg_get_triggerdef(t.oid) FROM pg_trigger t WHERE NOT t.tgisinternal ORDER BY 1;
SELECT 'rule ' || pg_get_ruledef(r.oid) FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'index ' || pg_get_indexdef(i.indexrelid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'comment ' || d.classoid::regclass::text || ' ' || d.description FROM pg_description d JOIN pg_class c ON c.oid = d.objoid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1;
SELECT 'extension ' || extname FROM pg_extension ORDER BY 1;
SELECT format('SELECT %L || '' '' || count(*) || '' '' || md5(coalesce(string_agg(t::text, E''\n'' ORDER BY t::text), '''')) FROM %s t', c.oid::regclass::text, c.oid::regclass) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'm', 'p') AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY c.oid::regclass::text
\gexec
SELECT format('SELECT %L || '' '' || last_value || '' '' || is_called FROM %s', c.oid::regclass::text, c.oid::regclass) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S' AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema' ORDER BY 1
\gexec
)";

// A database with what a plain dump of real data holds: functions and procedures with
// SQL-standard bodies (BEGIN ATOMIC, CASE ... END inside), a trigger on a column named
// "begin", views, a rule of two actions, values with CR LF, tabs, "$$", "\.", quotes, ";" and
// a data row that reads as a DROP statement.
const char* const kSourceDatabase = R"(
CREATE TABLE public.accounts (id integer PRIMARY KEY, name text NOT NULL, note text);
CREATE TABLE public.periods (id serial PRIMARY KEY, "begin" date, "end" date, label text);
CREATE TABLE public.log (at serial, m text);
CREATE TYPE public.mood AS ENUM ('sad', 'ok;', 'happy');
CREATE DOMAIN public.positive AS integer CHECK (VALUE > 0);
CREATE TABLE public."odd;name" ("select" public.mood, "a""b" public.positive, c bytea);
INSERT INTO public.accounts VALUES
  (1, 'Rossi    S.p.A.', E'line one\r\nline two'),
  (2, 'drop table public.accounts;', '$$ not a quote'),
  (3, E'tab\there', E'back\\slash \\. end'),
  (4, 'it''s', NULL),
  (5, '\.', E'\\.'),
  (6, E'\r\n', '-- not a comment; /* nor this */'),
  (7, 'Zürich; 東京', E'$a$ \n $a$');
INSERT INTO public."odd;name" VALUES ('ok;', 3, '\x00ff3b'), ('happy', 7, NULL);
CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.label := coalesce(NEW.label, '') || ';';  -- one more ";"
  RETURN NEW;
END
$$;
CREATE TRIGGER periods_touch BEFORE UPDATE ON public.periods FOR EACH ROW
  WHEN (OLD."begin" IS DISTINCT FROM NEW."begin") EXECUTE FUNCTION public.touch();
CREATE FUNCTION public.grade(n integer) RETURNS text LANGUAGE sql
BEGIN ATOMIC
  SELECT CASE WHEN n > 5 THEN 'high;' WHEN n > 2 THEN 'mid' ELSE 'low' END;
END;
CREATE PROCEDURE public.add_account(i integer) LANGUAGE sql
BEGIN ATOMIC
  INSERT INTO public.accounts VALUES (i, 'from the body; at call time', NULL);
  INSERT INTO public.log (m) VALUES (CASE WHEN i > 100 THEN 'big' ELSE 'small' END);
END;
CREATE FUNCTION public.tagged() RETURNS text LANGUAGE sql AS $body$ SELECT 'a;b $$ c' $body$;
CREATE VIEW public.rich AS SELECT id, name FROM public.accounts WHERE note LIKE '%;%';
CREATE VIEW public.graded AS SELECT id, public.grade(id) AS g FROM public.accounts;
CREATE RULE periods_log AS ON INSERT TO public.periods DO ALSO (
  INSERT INTO public.log (m) VALUES ('period; ' || NEW.label);
  INSERT INTO public.log (m) VALUES ('again');
);
COMMENT ON TABLE public.accounts IS 'accounts; a comment with ''quotes''';
COMMENT ON FUNCTION public.grade(integer) IS 'BEGIN ATOMIC; END;';
INSERT INTO public.periods ("begin", "end", label) VALUES ('2020-01-01', '2020-12-31', 'x;y');
INSERT INTO public.periods ("begin", "end", label) VALUES ('2021-01-01', NULL, E'\\');
UPDATE public.periods SET "begin" = '2019-01-01' WHERE id = 1;
CREATE INDEX accounts_note ON public.accounts (lower(note));
CREATE MATERIALIZED VIEW public.counts AS SELECT count(*) AS n FROM public.accounts;
)";

// The same for SQLite: bracketed and quoted names holding ";", a trigger body with CASE ...
// END, views, values with CR LF and ";".
const char* const kSqliteSource = R"(
CREATE TABLE [order;items] ("key" INTEGER PRIMARY KEY, [note;x] TEXT, `c;d` TEXT, b BLOB);
CREATE TABLE log (m TEXT);
CREATE TRIGGER [trg;1] AFTER INSERT ON [order;items] BEGIN
  INSERT INTO log VALUES ('inserted; ' || new."key");
  UPDATE log SET m = CASE WHEN m LIKE '%;%' THEN m || ' end;' ELSE m END WHERE rowid = last_insert_rowid();
END;
INSERT INTO [order;items] VALUES (1, 'a;b', 'it''s; here', x'00ff3b');
INSERT INTO [order;items] VALUES (2, 'line1' || char(13, 10) || 'line2', 'x', NULL);
INSERT INTO [order;items] VALUES (3, '$$ begin; end $$', NULL, NULL);
INSERT INTO [order;items] VALUES (4, '-- not a comment; ', '/* nor this; */', NULL);
INSERT INTO [order;items] VALUES (5, char(13, 10), '[x;y]', NULL);
CREATE VIEW [v;1] AS SELECT "key", [note;x] FROM [order;items] WHERE [note;x] LIKE '%;%';
CREATE INDEX [i;1] ON [order;items] (`c;d`);
)";

class SqlFileCorpus : public db_test::ThrowawayDatabases {
  protected:
    std::string Fingerprint(const std::string& database) {
        const std::string script = dir_.File("fingerprint.sql");
        WriteText(script, kFingerprint);
        const std::string out = dir_.File("fingerprint-" + database + ".txt");
        const std::string errors = out + ".err";
        // Any fault of the comparison's own queries stops it and fails the test.
        EXPECT_EQ(Shell(Psql(database) + " -v ON_ERROR_STOP=1 -f " + script + " > " + out + " 2> " +
                        errors),
                  0);
        EXPECT_EQ(ReadFile(errors), "") << database;
        return ReadFile(out);
    }

    // The program's SQL file run of `file` on the connection `connection`; the count of its
    // failing statements.
    int RunWithTheProgram(const std::string& connection, const std::string& file,
                          std::vector<std::string>* reports = nullptr) {
        CBrindlexDoc doc;
        EXPECT_EQ(doc.OpenSession(connection, "", ""), 1) << connection;
        authoring_test::RecordingSqlFileTarget target(doc);
        EXPECT_EQ(authoring::RunSqlFileStatements(file, true, target),
                  authoring::SqlFileRunResult::Done);
        if (reports) *reports = target.reports;
        return static_cast<int>(
            std::count(target.reports.begin(), target.reports.end(), "error in query"));
    }

    // Runs `file` both ways into fresh PostgreSQL databases and compares them; returns the
    // program's report lines.
    std::vector<std::string> ComparePostgres(const std::string& label, const std::string& file) {
        const std::string reference = NewDatabase("corpus_ref");
        const std::string program = NewDatabase("corpus_run");
        const std::string errors = dir_.File(reference + ".err");
        Shell(Psql(reference) + " -f " + file + " > /dev/null 2> " + errors);
        std::vector<std::string> reports;
        const int programErrors = RunWithTheProgram(
            "Provider=PostgreSQL;Data Source={" + conninfo_ + " dbname=" + program + "};", file,
            &reports);
        EXPECT_EQ(programErrors, ErrorLines(ReadFile(errors)))
            << label << ": the statements that failed differ\n"
            << ReadFile(errors);
        const std::string expected = Fingerprint(reference);
        const std::string got = Fingerprint(program);
        EXPECT_EQ(got, expected) << label;
        std::printf("corpus: %s: %zu report lines, %d failing, databases equal over %zu bytes\n",
                    label.c_str(), reports.size(), programErrors, expected.size());
        return reports;
    }

    test_support::TempDir dir_;
};

TEST_F(SqlFileCorpus, PgTapAndTheServersInformationSchema) {
    ComparePostgres("pgtap.sql", std::string(kShare) + "/extension/pgtap.sql");

    // information_schema.sql under a schema name of its own, as the server's own stands.
    std::string text = ReadFile(std::string(kShare) + "/information_schema.sql");
    ASSERT_FALSE(text.empty());
    text = std::regex_replace(text, std::regex("information_schema"), "corpus_info_schema");
    const std::string file = dir_.File("information_schema.sql");
    WriteText(file, text);
    ComparePostgres("information_schema.sql", file);
}

TEST_F(SqlFileCorpus, ContribExtensionScriptsAsShippedAndAsCreateExtensionRunsThem) {
    for (const char* script : {"hstore--1.4.sql", "cube--1.2.sql", "pg_trgm--1.3.sql",
                               "ltree--1.1.sql", "citext--1.4.sql", "isn--1.1.sql",
                               "intagg--1.1.sql", "tablefunc--1.0.sql", "seg--1.1.sql"}) {
        const std::string path = std::string(kShare) + "/extension/" + script;
        // As shipped: the first line echoes and quits, in psql as in the program.
        const std::vector<std::string> reports = ComparePostgres(script, path);
        ASSERT_GE(reports.size(), 2u) << script;
        EXPECT_EQ(reports[reports.size() - 2], "client command skipped - \\echo") << script;
        EXPECT_EQ(reports.back(), "client command \\quit - the rest of the file is not run")
            << script;

        // As CREATE EXTENSION runs it: without the \echo line, the module's path and the
        // schema filled in.
        const std::string module = std::string(script).substr(0, std::string(script).find("--"));
        std::string text = ReadFile(path);
        text = std::regex_replace(text, std::regex("\\\\echo[^\\n]*\\n"), "\n");
        text = std::regex_replace(text, std::regex("MODULE_PATHNAME"), "$$libdir/" + module);
        text = std::regex_replace(text, std::regex("@extschema@"), "public");
        const std::string file = dir_.File(std::string("created-") + script);
        WriteText(file, text);
        ComparePostgres(std::string(script) + " as CREATE EXTENSION runs it", file);
    }
}

TEST_F(SqlFileCorpus, PgDumpPlainAndInsertsRestoreAsPsqlRestoresThem) {
    const std::string source = NewDatabase("corpus_src");
    const std::string setup = dir_.File("source.sql");
    WriteText(setup, kSourceDatabase);
    ASSERT_EQ(Shell(Psql(source) + " -v ON_ERROR_STOP=1 -f " + setup + " > /dev/null"), 0);
    ASSERT_EQ(
        Shell(Psql(source) + " -c " + Quoted("CALL public.add_account(200)") + " > /dev/null"), 0);
    for (const std::string options : {"", "--inserts", "--column-inserts --rows-per-insert=3"}) {
        const std::string dump = dir_.File("dump" + std::to_string(options.size()) + ".sql");
        ASSERT_EQ(Shell(bin_ + "/pg_dump " + options + " -d " +
                        Quoted(conninfo_ + " dbname=" + source) + " -f " + dump),
                  0);
        const std::string text = ReadFile(dump);
        // What the dump holds that a splitter must read right.
        EXPECT_NE(text.find("BEGIN ATOMIC"), std::string::npos);
        EXPECT_NE(text.find("\\restrict "), std::string::npos);
        EXPECT_NE(text.find(options.empty() ? "FROM stdin;" : "\r\n"), std::string::npos);
        const std::vector<std::string> reports =
            ComparePostgres("pg_dump " + (options.empty() ? "plain" : options), dump);
        EXPECT_EQ(reports.front(), "client command skipped - \\restrict");
        EXPECT_EQ(reports.back(), "client command skipped - \\unrestrict");
    }
}

TEST_F(SqlFileCorpus, SqliteDumpRestoresAsSqlite3RestoresIt) {
    const std::string source = dir_.File("source.db");
    const std::string setup = dir_.File("source-sqlite.sql");
    WriteText(setup, kSqliteSource);
    ASSERT_EQ(Shell("sqlite3 -bail " + source + " < " + setup), 0);
    const std::string dump = dir_.File("sqlite-dump.sql");
    ASSERT_EQ(Shell("sqlite3 " + source + " .dump > " + dump), 0);
    // The same dump as an editor on another system saves it, with CR LF line ends.
    std::string crlf;
    for (char c : ReadFile(dump)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::string crlfDump = dir_.File("sqlite-dump-crlf.sql");
    WriteText(crlfDump, crlf);
    const std::string dumped = ReadFile(dump);
    EXPECT_NE(dumped.find("CREATE TRIGGER [trg;1]"), std::string::npos);
    for (const std::string& file : {dump, crlfDump}) {
        const std::string reference = file + ".ref.db";
        const std::string program = file + ".run.db";
        ASSERT_EQ(Shell("sqlite3 " + reference + " < " + file), 0);
        EXPECT_EQ(RunWithTheProgram("Provider=SQLite;Data Source=" + program + ";", file), 0);
        ASSERT_EQ(Shell("sqlite3 " + reference + " .dump > " + reference + ".txt"), 0);
        ASSERT_EQ(Shell("sqlite3 " + program + " .dump > " + program + ".txt"), 0);
        std::string expected = ReadFile(reference + ".txt");
        std::string got = ReadFile(program + ".txt");
        if (file == crlfDump) {
            // The sqlite3 shell drops the CR of each line it reads, so the schema text it
            // stores for a trigger differs in those bytes alone; the program stores the
            // statement as the file holds it. A value's CR is written as char(13) in a .dump,
            // never raw, so leaving out the raw CRs hides no difference of the data.
            std::erase(expected, '\r');
            std::erase(got, '\r');
        }
        EXPECT_EQ(got, expected) << file;
        EXPECT_EQ(expected, dumped) << file;
        std::printf("corpus: %s: databases equal over %zu bytes of .dump\n",
                    std::filesystem::path(file).filename().c_str(), expected.size());
    }
}

}  // namespace
