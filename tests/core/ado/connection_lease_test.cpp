// The session's connection lent to one piece of work: while the lease is out every other use is
// refused, the work that holds it reaches the connection, and the connection comes back when the
// lease ends on another thread.
#include "ado/connection_lease.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace {

// The code an action raised, 0 when none.
template <class F>
std::uint32_t CodeOf(F&& action) {
    try {
        action();
    } catch (const ado::DataAccessError& error) {
        return error.Code();
    }
    return 0;
}

TEST(ConnectionLease, EveryOtherUseIsRefusedWhileTheLeaseIsOut) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("a.db") + ";", "", ""), 1);
    ado::ConnectionLease lease = doc.LeaseConnection();
    ASSERT_TRUE(lease);
    EXPECT_TRUE(doc.m_pConnection.Lent());
    const struct {
        const char* use;
        std::function<void()> action;
    } uses[] = {
        {"a statement", [&] { doc.m_pConnection->Execute("select 1", nullptr, -1); }},
        {"a second lease", [&] { doc.LeaseConnection(); }},
        {"a new object", [&] { doc.m_pConnection = ado::Connection::Create(); }},
        {"letting go", [&] { doc.m_pConnection.Release(); }},
        {"the disconnect", [&] { doc.Disconnect(); }},
    };
    for (const auto& use : uses) {
        EXPECT_EQ(CodeOf(use.action), ado::kErrStillExecuting) << use.use;
    }
    // A new open is refused as a failed open, and the session stays as it was.
    EXPECT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("b.db") + ";", "", ""), 0);
    EXPECT_EQ(doc.LastOpenError(), ado::kConnectionInUseText);
    EXPECT_EQ(doc.m_bConnected, 1);
    // Which object is held may still be asked; the work runs through its lease.
    EXPECT_EQ(doc.m_pConnection.get(), &*lease);
    EXPECT_TRUE(doc.m_pConnection.get()->IsOpen());
    EXPECT_EQ(lease->Execute("select 6 * 7", nullptr, -1)->Collect("6 * 7").ToText(), "42");

    lease.Return();
    EXPECT_FALSE(lease);
    EXPECT_FALSE(doc.m_pConnection.Lent());
    EXPECT_EQ(doc.m_pConnection->Execute("select 5", nullptr, -1)->Collect("5").ToText(), "5");
}

TEST(ConnectionLease, ComesBackWhenTheWorkEndsOnItsOwnThread) {
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("a.db") + ";", "", ""), 1);
    std::string seen;
    std::thread worker([lease = doc.LeaseConnection(), &seen]() mutable {
        seen = lease->Execute("select 'worker'", nullptr, -1)->Collect("'worker'").ToText();
        // The lease ends with the work, here.
    });
    worker.join();
    EXPECT_EQ(seen, "worker");
    EXPECT_FALSE(doc.m_pConnection.Lent());
    EXPECT_NO_THROW(doc.Disconnect());
    EXPECT_EQ(doc.m_bConnected, 0);
}

TEST(ConnectionLease, AnAbandonedObjectStaysWithItsWorkAndTheHolderGoesOn) {
    test_support::TempDir dir;
    ado::LendingConnectionPtr holder;
    EXPECT_EQ(CodeOf([&] { holder.Lease(); }), ado::kErrInvalidPointer);
    holder = ado::Connection::Create();
    ado::ConnectionLease lease = holder.Lease();
    lease->Open("Provider=SQLite;Data Source=" + dir.File("a.db") + ";", "", "");
    holder.Abandon();
    EXPECT_FALSE(holder);
    EXPECT_FALSE(holder.Lent());
    holder = ado::Connection::Create();
    EXPECT_FALSE(holder->IsOpen());
    // The abandoned object lives on for its work, and its end does not touch the new one.
    EXPECT_TRUE(lease->IsOpen());
    lease.Return();
    EXPECT_FALSE(holder.Lent());
    EXPECT_TRUE(holder.Lease());
}

}  // namespace
