// A primary and its streaming standby through the real PostgreSQL provider: a data source of
// both hosts reaches the server its target_session_attrs asks for; the standby reads and
// refuses writes with the server's own words; and when the primary goes away, the next
// statement says once that the connection was lost (and what went with it), the session is no
// longer connected, and Disconnect and Connect reach the promoted standby.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../core/query/recorders.h"
#include "core/session/scripted_prompts.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "session/connect_workflow.h"
#include "support/own_postgres.h"
#include "support/test_support.h"

namespace {

using test_support::Env;

std::string PgString(const std::string& conninfo) {
    return "Provider=PostgreSQL;Data Source={" + conninfo + "};";
}

// The first value of the first row of `sql`, or the error's description.
std::string Scalar(CQueryRunner& runner, const std::string& sql) {
    query_test::RecordingPresentation list;
    query_test::RecordingErrorDisplay errors;
    if (runner.RunQuery(sql, list, &errors) > 0) return list.rows[0][0];
    return errors.shown.empty() ? "no rows" : errors.shown[0].text;
}

// Waits until `sql` on `conninfo` gives `expected` (a standby has replayed a change), for at
// most 60 seconds.
bool Eventually(const std::string& conninfo, const std::string& sql, const std::string& expected) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    CBrindlexDoc doc;
    if (doc.OpenSession(PgString(conninfo), "", "") != 1) return false;
    CQueryRunner runner(doc);
    while (std::chrono::steady_clock::now() < end) {
        if (Scalar(runner, sql) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// ---- the pair of the test servers -----------------------------------------------------

struct AttrsCase {
    const char* attrs;
    const char* inRecovery;
    const char* portVariable;
};

TEST(ReplicatedPair, BothHostsReachTheServerTheSessionAttributesAskFor) {
    REQUIRE_TEST_SERVERS();
    ASSERT_FALSE(Env("TARVOLENT_PG_PAIR_CONNINFO").empty());
    // A table of this test, written on the primary and read on the standby.
    const std::string table = test_support::UniqueName("replicated");
    {
        CBrindlexDoc primary;
        ASSERT_EQ(primary.OpenSession(PgString(Env("TARVOLENT_PG_CONNINFO")), "", ""), 1);
        CQueryRunner runner(primary);
        query_test::RecordingPresentation list;
        ASSERT_EQ(runner.RunQuery(
                      "CREATE TABLE " + table + " AS SELECT 'written on the primary'::text AS v",
                      list, nullptr),
                  0);
        runner.RunQuery("GRANT SELECT, INSERT ON " + table + " TO " + Env("TARVOLENT_PG_USER"),
                        list, nullptr);
    }
    ASSERT_TRUE(Eventually(Env("TARVOLENT_PG_STANDBY_CONNINFO"), "SELECT v FROM " + table,
                           "written on the primary"));

    const AttrsCase cases[] = {
        {"read-write", "False", "TARVOLENT_PG_PORT"},
        {"primary", "False", "TARVOLENT_PG_PORT"},
        {"prefer-standby", "True", "TARVOLENT_PG_STANDBY_PORT"},
        {"standby", "True", "TARVOLENT_PG_STANDBY_PORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        CBrindlexDoc doc;
        ASSERT_EQ(doc.OpenSession(PgString(Env("TARVOLENT_PG_PAIR_CONNINFO") +
                                           " target_session_attrs=" + c.attrs),
                                  Env("TARVOLENT_PG_USER"), Env("TARVOLENT_PG_PASSWORD")),
                  1)
            << doc.LastOpenError();
        CQueryRunner runner(doc);
        EXPECT_EQ(Scalar(runner, "SELECT pg_is_in_recovery()"), c.inRecovery);
        EXPECT_EQ(Scalar(runner, "SELECT inet_server_port()"), Env(c.portVariable));
        EXPECT_EQ(Scalar(runner, "SELECT v FROM " + table), "written on the primary");

        query_test::RecordingPresentation list;
        query_test::RecordingErrorDisplay errors;
        const int rows =
            runner.RunQuery("INSERT INTO " + table + " VALUES ('" + c.attrs + "')", list, &errors);
        if (std::string(c.inRecovery) == "True") {
            // The server's read-only error, as for any faulty statement; the session goes on.
            EXPECT_EQ(rows, -1);
            ASSERT_EQ(errors.shown.size(), 1u);
            EXPECT_EQ(errors.shown[0].text, "cannot execute INSERT in a read-only transaction");
            EXPECT_EQ(errors.shown[0].caption, ado::ErrorMessageForCode(ado::kErrInCommand));
        } else {
            EXPECT_EQ(rows, 0);
            EXPECT_TRUE(errors.shown.empty());
        }
        EXPECT_FALSE(runner.LostConnection());
        EXPECT_EQ(doc.m_bConnected, 1);
        EXPECT_EQ(Scalar(runner, "SELECT 40 + 2"), "42");
    }
    CBrindlexDoc primary;
    ASSERT_EQ(primary.OpenSession(PgString(Env("TARVOLENT_PG_CONNINFO")), "", ""), 1);
    CQueryRunner runner(primary);
    query_test::RecordingPresentation list;
    runner.RunQuery("DROP TABLE " + table, list, nullptr);
}

// ---- a pair of the test's own: the primary stops ----------------------------------------

struct LossCase {
    const char* name;
    bool fast;         // pg_ctl stop -m fast (the server says FATAL first), else -m immediate
    bool transaction;  // a transaction with a change was open
    const char* next;  // the statement that finds the server gone
    ado::ConnectionLoss loss;
    const char* told;  // the line after the loss's first, if any
};

class PrimaryGone : public ::testing::TestWithParam<LossCase> {};

INSTANTIATE_TEST_SUITE_P(
    Stops, PrimaryGone,
    ::testing::Values(LossCase{"FastStopInATransaction", true, true, "SELECT n FROM kept",
                               ado::ConnectionLoss::Transaction, kTransactionGoneText},
                      LossCase{"ImmediateStopIdle", false, false, "SELECT n FROM kept",
                               ado::ConnectionLoss::Idle, nullptr},
                      LossCase{"ImmediateStopAtCommit", false, true, "COMMIT",
                               ado::ConnectionLoss::Commit, kCommitUnknownText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrimaryGone, TheNextStatementTellsTheLossOnceAndConnectReachesThePromotedStandby) {
    const LossCase& c = GetParam();
    test_support::OwnPostgres primary;
    ASSERT_TRUE(primary.ok());
    test_support::OwnPostgres standby(test_support::OwnPostgres::StandbyOf{primary});
    ASSERT_TRUE(standby.ok());
    const std::string pair = "host=" + primary.SocketDir() + "," + standby.SocketDir() +
                             " dbname=postgres user=tarvolent target_session_attrs=read-write";

    CBrindlexDoc doc;
    connect_test::ScriptedPrompts prompts(&doc);
    connect_test::RecordingFrame frame;
    ConnectWorkflow workflow(doc, frame, prompts, [] { return connect_test::FixedTime(); });
    doc.SetPrompts(&prompts);
    CQueryRunner runner(doc);

    prompts.connectAnswers.push_back(connect_test::ProviderChoice("PostgreSQL", pair));
    workflow.OnNewConnection();
    ASSERT_EQ(doc.m_bConnected, 1) << doc.LastOpenError();
    EXPECT_EQ(Scalar(runner, "SELECT pg_is_in_recovery()"), "False");
    query_test::RecordingPresentation list;
    ASSERT_EQ(runner.RunQuery("CREATE TABLE kept AS SELECT 1 AS n", list, nullptr), 0);
    ASSERT_TRUE(Eventually(standby.Conninfo(), "SELECT count(*) FROM kept", "1"));
    if (c.transaction) {
        ASSERT_EQ(runner.RunQuery("BEGIN", list, nullptr), 0);
        ASSERT_EQ(runner.RunQuery("INSERT INTO kept VALUES (2)", list, nullptr), 0);
    }

    if (c.fast) {
        primary.StopFast();
    } else {
        primary.StopImmediately();
    }
    ASSERT_FALSE(primary.Running());

    // The next statement fails with the provider's text, once, and tells the loss.
    frame.events.clear();
    query_test::RecordingErrorDisplay errors;
    EXPECT_EQ(runner.RunQuery(c.next, list, &errors), -1);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_FALSE(errors.shown[0].text.empty());
    EXPECT_TRUE(runner.LostConnection());
    EXPECT_EQ(runner.Loss(), c.loss);
    EXPECT_EQ(doc.m_bConnected, 0);
    EXPECT_TRUE(doc.m_strConnection.empty());
    EXPECT_TRUE(doc.ConnectionWasLost());
    workflow.ReportConnectionLost(runner.Loss());
    std::vector<std::string> told{std::string("info:") + kConnectionGoneText};
    if (c.told) told.push_back(std::string("info:") + c.told);
    told.push_back(std::string("title:") + kNotConnectedTitle);
    EXPECT_EQ(frame.events, told);

    // The statement after it meets a closed connection, which is no loss to tell again.
    errors.shown.clear();
    EXPECT_EQ(runner.RunQuery("SELECT 1", list, &errors), -1);
    EXPECT_FALSE(runner.LostConnection());

    // Disconnect, then Connect with the same data source: the promoted standby, without the
    // change of the transaction that was lost.
    // The disconnect steps run for the lost session: its history is saved as at any other
    // disconnect.
    ASSERT_TRUE(standby.Promote());
    frame.autoSave = 1;
    frame.historyChanged = 1;
    frame.events.clear();
    workflow.OnDisconnect();
    EXPECT_EQ(frame.events.front(), "save-history");
    EXPECT_FALSE(doc.ConnectionWasLost());
    prompts.connectAnswers.push_back(connect_test::ProviderChoice("PostgreSQL", pair));
    workflow.OnNewConnection();
    ASSERT_EQ(doc.m_bConnected, 1) << doc.LastOpenError();
    EXPECT_EQ(Scalar(runner, "SELECT pg_is_in_recovery()"), "False");
    errors.shown.clear();
    EXPECT_EQ(runner.RunQuery("SELECT n FROM kept ORDER BY n", list, &errors), 1);
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(runner.RunQuery("INSERT INTO kept VALUES (3)", list, &errors), 0);
    EXPECT_TRUE(errors.shown.empty());
}

}  // namespace
