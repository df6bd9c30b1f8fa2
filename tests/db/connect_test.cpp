// Connecting through each provider and through DSNs of the test servers' ODBC configuration.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/session/scripted_prompts.h"
#include "files/quick_dsn.h"
#include "platform/odbc_sources.h"
#include "session/brindlex_doc.h"
#include "session/connect_workflow.h"
#include "support/test_support.h"

using connect_test::DsnChoice;
using connect_test::FixedTime;
using connect_test::ProviderChoice;
using connect_test::RecordingFrame;
using connect_test::ScriptedPrompts;
using test_support::Env;

namespace {

// The document, the workflow and the scripted prompts are wired together here as one session. A
// test fills the answer lists of prompts, starts a connect through workflow or directly on doc,
// then reads the state of doc and the events that frame recorded. The members are constructed in
// the order of their declaration, so doc has to stay before prompts, and all three before
// workflow, which is given them.
class ConnectServers : public ::testing::Test {
  protected:
    // The clock is fixed, which is why the tests can expect 01:05:09 in the status line.
    ConnectServers() : prompts(&doc), workflow(doc, frame, prompts, [] { return FixedTime(); }) {
        // Tests that call doc.Connect or doc.ConnectTo without the workflow get their answers from
        // the same scripted prompts.
        doc.SetPrompts(&prompts);
    }
    // The connection answers a statement.
    void ExpectAnswers() {
        // The assertion returns from this helper before a missing connection is used. It does not
        // end the calling test, which goes on with its next line.
        ASSERT_EQ(doc.m_bConnected, 1);
        auto rs = doc.m_pConnection->Execute("SELECT 6 * 7", nullptr, -1);
        EXPECT_EQ(rs->GetFields().Item(0L).Value().ToText(), "42");
    }

    CBrindlexDoc doc;
    ScriptedPrompts prompts;
    RecordingFrame frame;
    ConnectWorkflow workflow;
    test_support::TempDir dir;
};

TEST_F(ConnectServers, DsnListHoldsTheConfiguredDsnsSorted) {
    REQUIRE_TEST_SERVERS();
    std::vector<DsnEntry> list;
    ASSERT_TRUE(FillDsnList(list));
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.name);
    // The order ignores letter case, so a plain comparison of the names would fail on a list that
    // mixes cases. Equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    auto find = [&](const std::string& name) {
        return std::find_if(list.begin(), list.end(),
                            [&](const DsnEntry& e) { return e.name == name; });
    };
    // These assertions come before the lookups below, which dereference the iterator and would be
    // undefined for a name that is not in the list.
    ASSERT_NE(find(Env("TARVOLENT_ODBC_PG_DSN")), list.end());
    ASSERT_NE(find(Env("TARVOLENT_ODBC_SQLITE_DSN")), list.end());
    ASSERT_NE(find(Env("TARVOLENT_ODBC_PG_ANSI_DSN")), list.end());
    // The names come from the environment but the descriptions are fixed here, so the ODBC
    // configuration of the test servers has to yield exactly these texts.
    EXPECT_EQ(find(Env("TARVOLENT_ODBC_PG_DSN"))->description, "PostgreSQL Unicode");
    EXPECT_EQ(find(Env("TARVOLENT_ODBC_PG_ANSI_DSN"))->description, "PostgreSQL ANSI");
    EXPECT_EQ(find(Env("TARVOLENT_ODBC_SQLITE_DSN"))->description, "SQLite3");
}

TEST_F(ConnectServers, ThroughEachDsn) {
    REQUIRE_TEST_SERVERS();
    // The document is shared by all passes and is not disconnected between them, so from the
    // second pass on each connect meets an open session.
    for (const std::string& dsn : {Env("TARVOLENT_ODBC_SQLITE_DSN"), Env("TARVOLENT_ODBC_PG_DSN"),
                                   Env("TARVOLENT_ODBC_PG_ANSI_DSN")}) {
        SCOPED_TRACE(dsn);
        prompts.connectAnswers = {DsnChoice(dsn)};
        workflow.OnNewConnection();
        ExpectAnswers();
        EXPECT_EQ(doc.m_strConnection, "DSN=" + dsn);
        EXPECT_EQ(doc.m_strDataSource, dsn);
        // The second connect ends the first session first, as a Disconnect does.
        const auto announced = std::find(frame.events.begin(), frame.events.end(),
                                         "status:Connected to : " + dsn + " at : 01:05:09");
        ASSERT_NE(announced, frame.events.end());
        // On the first pass there is nothing to end and the announcement is the first event. Later
        // passes have the events of the disconnect in front of it, from the status line to
        // clear-tree. The test also keeps announced - 1 inside the list.
        if (announced != frame.events.begin()) {
            EXPECT_EQ(frame.events.front(), "status:disconnected from data source");
            EXPECT_EQ(*(announced - 1), "clear-tree");
        }
        // Without this the next pass would find the events of the earlier one at the front.
        frame.events.clear();
    }
}

TEST_F(ConnectServers, ThroughThePostgresProviderWithUserAndPasswordApart) {
    REQUIRE_TEST_SERVERS();
    const std::string conninfo = Env("TARVOLENT_PG_TCP_CONNINFO");
    prompts.connectAnswers = {ProviderChoice("PostgreSQL", conninfo, Env("TARVOLENT_PG_USER"),
                                             Env("TARVOLENT_PG_PASSWORD"))};
    EXPECT_EQ(doc.Connect(), 1) << doc.LastOpenError();
    ExpectAnswers();
    // User and password are passed beside the string, so the session keeps only the provider and
    // the data source.
    EXPECT_EQ(doc.m_strConnection, "Provider=PostgreSQL;Data Source=" + conninfo + ";");
    // This needs a password that is not empty, since an empty string is found at position 0.
    EXPECT_EQ(doc.m_strConnection.find(Env("TARVOLENT_PG_PASSWORD")), std::string::npos);
}

TEST_F(ConnectServers, ThroughTheOdbcProviderWithADriverString) {
    REQUIRE_TEST_SERVERS();
    const std::string file = dir.File("driver.db");
    prompts.connectAnswers = {ProviderChoice("ODBC", "Driver={SQLite3};Database=" + file)};
    EXPECT_EQ(doc.Connect(), 1) << doc.LastOpenError();
    ExpectAnswers();
    // The string names no DSN, so the data source shown for the session is the name of the
    // provider.
    EXPECT_EQ(doc.m_strDataSource, "ODBC");
    // The data source holds a semicolon, so it is wrapped in braces and each closing brace inside
    // it is doubled: {SQLite3} becomes {SQLite3}} within the outer pair. Otherwise the value would
    // end before Database.
    EXPECT_EQ(doc.m_strConnection,
              "Provider=ODBC;Data Source={Driver={SQLite3}};Database=" + file + "};");
}

TEST_F(ConnectServers, RefusedConnectionsAreReportedAndLeaveNothingOpen) {
    REQUIRE_TEST_SERVERS();
    struct Case {
        const char* name;
        ConnectionDescription answer;
    };
    const std::vector<Case> cases = {
        {"wrong password", ProviderChoice("PostgreSQL", Env("TARVOLENT_PG_TCP_CONNINFO"),
                                          Env("TARVOLENT_PG_USER"), "wrong-password")},
        {"unreachable server",
         ProviderChoice("PostgreSQL", "host=127.0.0.1 port=1 dbname=x connect_timeout=5")},
        {"DSN that no longer exists", DsnChoice("TarvolentRemovedDsn")},
        {"10,000 characters of DSN", DsnChoice(std::string(10000, 'd'))},
        {"10,000 characters of data source",
         ProviderChoice("PostgreSQL",
                        Env("TARVOLENT_PG_CONNINFO") + " dbname=" + std::string(10000, 'd'))},
        {"wrong password through a DSN",
         DsnChoice(Env("TARVOLENT_ODBC_PG_DSN") +
                       ";Servername=127.0.0.1;Port=" + Env("TARVOLENT_PG_PORT"),
                   Env("TARVOLENT_PG_USER"), "wrong-password")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an open SQLite session, so that the failed connect has something
        // to end. The events of this opening are cleared, which leaves only those of the attempt.
        ASSERT_EQ(
            doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("old.db") + ";", "", ""), 1);
        frame.events.clear();
        prompts.connectAnswers = {c.answer};
        workflow.OnNewConnection();
        EXPECT_EQ(doc.m_bConnected, 0);
        EXPECT_EQ(doc.m_strConnection, "");
        // The old session ended as a Disconnect ends it, then the failure is told.
        ASSERT_EQ(frame.events.size(), 10u);
        // Events 0 to 7 belong to the disconnect and the last two to the failure, ten in all. A
        // step added to the disconnect shifts the indexes below.
        EXPECT_EQ(frame.events[0], "status:disconnected from data source");
        EXPECT_EQ(frame.events[7], "clear-tree");
        EXPECT_EQ(frame.events[8], "status:Error connecting");
        EXPECT_EQ(frame.events[9], "info:" + doc.LastOpenError());
        // The error text shown to the user must not repeat the password that was tried.
        EXPECT_EQ(frame.events[9].find("wrong-password"), std::string::npos);
    }
}

TEST_F(ConnectServers, ConnectToPromptAnswerGoesToOpen) {
    REQUIRE_TEST_SERVERS();
    const std::string connection =
        "Provider=PostgreSQL;Data Source=" + Env("TARVOLENT_PG_TCP_CONNINFO") + ";";
    // The empty optional stands for a cancelled prompt; the open is still tried, with no password.
    prompts.passwordAnswers = {std::nullopt};
    EXPECT_EQ(doc.ConnectTo(connection), 0) << "without a password the TCP login is refused";
    prompts.passwordAnswers = {std::pair<std::string, std::string>{Env("TARVOLENT_PG_USER"),
                                                                   Env("TARVOLENT_PG_PASSWORD")}};
    EXPECT_EQ(doc.ConnectTo(connection), 1) << doc.LastOpenError();
    ExpectAnswers();
    // The credentials typed at the prompt are not written into the string that the session keeps.
    EXPECT_EQ(doc.m_strConnection, connection);
}

TEST_F(ConnectServers, QuickDsnWritesTheFileAndConnects) {
    REQUIRE_TEST_SERVERS();
    const std::string dsn = Env("TARVOLENT_ODBC_SQLITE_DSN");
    QuickDsnAnswer answer{dsn, "scott", platform::SecretText("tiger"), "", 1, ""};
    // The connection string is built from the other fields of the answer, so they have to be
    // filled first.
    answer.connectionString = QuickDsnConnectionString(answer);
    prompts.quickDsnAnswers = {answer};
    // The path has no extension, yet the file is read back as quick.CNN: saving adds it.
    prompts.savePaths = {dir.File("quick")};
    prompts.passwordAnswers = {std::nullopt};
    workflow.OnQuickDsn();
    EXPECT_EQ(test_support::ReadFile(dir.File("quick.CNN")), "DSN=" + dsn + ";UID=scott");
    ExpectAnswers();
    // The password went to the open beside the string: the string the session keeps, and
    // looks the mapped list up by, does not hold it.
    EXPECT_EQ(doc.m_strConnection, "DSN=" + dsn + ";UID=scott");
    EXPECT_EQ(doc.m_strDataSource, dsn);
    ASSERT_FALSE(frame.events.empty());
    // No session was open before, so the announcement is the first event.
    EXPECT_EQ(frame.events[0], "status:Connected to : " + dsn + " at : 01:05:09");
    for (const auto& event : frame.events)
        EXPECT_EQ(event.find("tiger"), std::string::npos) << event;
}

// The Quick DSN password is the one that logs in when the prompt is cancelled, and the one
// typed at the prompt wins over it; a password holding ";" and "}" arrives whole.
TEST_F(ConnectServers, QuickDsnPasswordLogsInThroughTheDriver) {
    REQUIRE_TEST_SERVERS();
    test_support::PgRole role("quick_secret", "p;w}d {x");
    const std::string extra = "Servername=127.0.0.1;Port=" + Env("TARVOLENT_PG_PORT");
    // In the first pass the Quick DSN password is right and the prompt is cancelled. In the second
    // it is wrong, so the login succeeds only if the typed one replaces it.
    for (bool promptGivesIt : {false, true}) {
        SCOPED_TRACE(promptGivesIt ? "typed at the prompt" : "from Quick DSN");
        QuickDsnAnswer answer{Env("TARVOLENT_ODBC_PG_DSN"),
                              role.Name(),
                              platform::SecretText(promptGivesIt ? "wrong" : role.Password()),
                              extra,
                              1,
                              ""};
        answer.connectionString = QuickDsnConnectionString(answer);
        prompts.quickDsnAnswers = {answer};
        prompts.savePaths = {dir.File("quick")};
        if (promptGivesIt) {
            // The user is left empty here, so the role name has to come from the Quick DSN answer.
            prompts.passwordAnswers = {std::pair<std::string, std::string>{"", role.Password()}};
        } else {
            prompts.passwordAnswers = {std::nullopt};
        }
        workflow.OnQuickDsn();
        EXPECT_EQ(doc.m_bConnected, 1) << doc.LastOpenError();
        // Only the start of the password is searched for, because a form with its brace doubled
        // would not match the whole of it.
        EXPECT_EQ(doc.m_strConnection.find("p;w"), std::string::npos) << doc.m_strConnection;
        // The disconnect makes the connected flag of the second pass its own result, not one left
        // from the first.
        workflow.OnDisconnect();
    }
}

}  // namespace
