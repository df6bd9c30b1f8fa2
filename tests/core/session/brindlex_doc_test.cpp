// The session's states over a real SQLite file.
#include "session/brindlex_doc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

#include "support/silent_server.h"
#include "support/test_support.h"

namespace {

TEST(Session, OpensWithAValidStringAndKeepsExactlyThatString) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    EXPECT_EQ(doc.m_bConnected, 0);
    EXPECT_FALSE(doc.m_pConnection);
    const std::string cs = "Provider=SQLite;Data Source=" + dir.File("a.db") + ";";
    EXPECT_EQ(doc.OpenSession(cs, "", ""), 1);
    EXPECT_EQ(doc.m_bConnected, 1);
    EXPECT_EQ(doc.m_strConnection, cs);
    EXPECT_EQ(doc.LastOpenError(), "");
    EXPECT_EQ(doc.m_pConnection->Execute("SELECT 5", nullptr, -1)->Collect("5").ToText(), "5");
}

TEST(Session, ARefusedOpenReturnsZeroAndKeepsTheReason) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    EXPECT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.path().string(), "", ""), 0);
    EXPECT_EQ(doc.m_bConnected, 0);
    EXPECT_EQ(doc.m_strConnection, "");
    EXPECT_NE(doc.LastOpenError().find("directory"), std::string::npos);
    // The new, unopened object is kept.
    ASSERT_TRUE(doc.m_pConnection);
    EXPECT_FALSE(doc.m_pConnection->IsOpen());
    EXPECT_EQ(doc.OpenSession("Provider=Nonesuch;", "", ""), 0);
    EXPECT_EQ(doc.LastOpenError(), "Provider cannot be found. It may not be properly installed.");
}

TEST(Session, EveryOpenReplacesTheConnectionObject) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("a.db"), "", ""), 1);
    // Held, so that the new object cannot take the old one's address.
    const ado::Ptr<const ado::Connection> first = doc.m_pConnection.Observe();
    doc.Disconnect();
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("b.db"), "", ""), 1);
    EXPECT_NE(doc.m_pConnection.get(), first.get());
    EXPECT_EQ(doc.m_strConnection, "Provider=SQLite;Data Source=" + dir.File("b.db"));
}

TEST(Session, DisconnectClosesAndKeepsObjectAndDataSourceName) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    doc.m_strDataSource = "SQLite";
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("a.db"), "", ""), 1);
    doc.Disconnect();
    EXPECT_EQ(doc.m_bConnected, 0);
    EXPECT_EQ(doc.m_strConnection, "");
    EXPECT_EQ(doc.m_strDataSource, "SQLite");
    ASSERT_TRUE(doc.m_pConnection);
    EXPECT_FALSE(doc.m_pConnection->IsOpen());
    // Disconnecting again, or never connected, changes nothing.
    doc.Disconnect();
    EXPECT_EQ(doc.m_bConnected, 0);
    CBrindlexDoc fresh;
    fresh.Disconnect();
    EXPECT_EQ(fresh.m_bConnected, 0);
    EXPECT_FALSE(fresh.m_pConnection);
}

}  // namespace

namespace {

// Presses Stop once the server has taken the connection; the open is given up at once.
class StopWhenAccepted final : public IWorkWatcher {
  public:
    explicit StopWhenAccepted(test_support::SilentServer& server) : server_(server) {}
    void Watch(CWorkRun& run) override {
        const auto start = std::chrono::steady_clock::now();
        while (!run.WaitForSteps(std::chrono::milliseconds(5))) {
            run.Pump();
            if (server_.Accepted() ||
                std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
                run.RequestStop();
            }
        }
    }

  private:
    test_support::SilentServer& server_;
};

TEST(Session, AnOpenGivenUpIsJoinedBeforeTheSessionEnds) {
    test_support::SilentServer server;
    const int threadsBefore = test_support::ThreadCount();
    const std::set<int> threadIdsBefore = test_support::ThreadIds();
    auto doc = std::make_unique<CBrindlexDoc>();
    StopWhenAccepted watcher(server);
    doc->SetWatcher(&watcher);
    const std::string silent =
        "Provider=PostgreSQL;Data Source=host=127.0.0.1 port=" + std::to_string(server.Port()) +
        " dbname=none user=none sslmode=disable;";
    EXPECT_EQ(doc->OpenSession(silent, "", ""), 0);
    EXPECT_TRUE(server.Accepted());
    EXPECT_EQ(doc->LastOpenError(), kOpenGivenUpText);
    EXPECT_NE(doc->m_bConnected, 1);
    // The worker still waits for the server's answer, kept by the session, not detached.
    EXPECT_EQ(doc->GivenUpWorkers()->JoinEnded(), 1u);
    EXPECT_EQ(test_support::ThreadsStartedSince(threadIdsBefore), 1);
    // A session that is still usable: it opens the next connection on its own object.
    doc->SetWatcher(nullptr);
    test_support::TempDir dir;
    ASSERT_EQ(doc->OpenSession("Provider=SQLite;Data Source=" + dir.File("a.db") + ";", "", ""), 1);
    EXPECT_EQ(doc->m_pConnection->Execute("select 2", nullptr, -1)->Collect("2").ToText(), "2");
    // The server hangs up; the session ends only once the worker has ended.
    server.HangUp();
    doc.reset();
    EXPECT_TRUE(test_support::ThreadCountFallsTo(threadsBefore));
}

}  // namespace
