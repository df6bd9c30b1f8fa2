// Runs of SQL files against the real PostgreSQL server: the statements as the server gets
// them, one report line each, dollar-quoted bodies kept whole.
#include <gtest/gtest.h>

#include <fstream>

#include "../core/authoring/sql_file_cases.h"
#include "support/test_support.h"

namespace {

using test_support::Env;

class SqlFileRunOnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        ASSERT_EQ(
            doc_.OpenSession(
                "Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "", ""),
            1);
    }
    authoring::SqlFileRunResult Run(const std::string& bytes) {
        const std::string path = dir_.File("f.sql");
        std::ofstream(path, std::ios::binary) << bytes;
        return authoring::RunSqlFileStatements(path, true, target_);
    }
    test_support::TempDir dir_;
    CBrindlexDoc doc_;
    authoring_test::RecordingSqlFileTarget target_{doc_};
};

// A statement that ends the session's own connection on the server: its line, the line that
// the connection was lost, and no later statement.
TEST_F(SqlFileRunOnPostgres, ALostConnectionEndsTheRun) {
    EXPECT_EQ(Run("select 1;\nselect pg_terminate_backend(pg_backend_pid());\nselect 2;\n"),
              authoring::SqlFileRunResult::Done);
    EXPECT_EQ(target_.events,
              (std::vector<std::string>{"run", "query OK - 1\trecords returned", "run",
                                        "error in query", authoring::kSqlFileLostLine}));
    EXPECT_EQ(doc_.m_bConnected, 0);
}

TEST_F(SqlFileRunOnPostgres, StatementsReportAndTheRunGoesOnAfterAFailure) {
    const std::string t = test_support::UniqueName("sqlfile");
    const std::string f = test_support::UniqueName("sqlfile_fn");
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
    EXPECT_EQ(target_.presentation.rows, (std::vector<std::vector<std::string>>{{"2"}}));
}

}  // namespace
