// A PostgreSQL server that goes away (stopped with -m immediate) while rows stream and while
// the connection is idle, on the native and the ODBC path: a clean connection failure, the
// session and runner unharmed, and a new connect that works once the server is back.
//
// The cases stop a server of their own, so the shared test server keeps serving the other
// tests that run at the same time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../core/query/recorders.h"
#include "ado/ado.h"
#include "session/brindlex_doc.h"
#include "support/own_postgres.h"
#include "support/test_support.h"

namespace {

using test_support::Env;

// The code `action` raised, 0 when it raised nothing.
template <class F>
std::uint32_t CodeOf(F&& action, std::string& description) {
    try {
        action();
    } catch (const ado::DataAccessError& e) {
        description = e.Description();
        return e.Code();
    }
    return 0;
}

enum class Road { Native, Odbc };
enum class When { Streaming, Idle };

struct FaultCase {
    const char* name;
    Road road;
    When when;
};

class ServerStopped : public ::testing::TestWithParam<FaultCase> {
  protected:
    static void SetUpTestSuite() { server_ = new test_support::OwnPostgres(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        ASSERT_TRUE(server_->ok()) << "the test's own PostgreSQL server did not start";
        ASSERT_TRUE(server_->Start());  // also after a failed case
    }
    std::string ConnectionString() const {
        return GetParam().road == Road::Native ? server_->NativeString() : server_->OdbcString();
    }

    static test_support::OwnPostgres* server_;
};

test_support::OwnPostgres* ServerStopped::server_ = nullptr;

TEST_P(ServerStopped, GivesAConnectionFailureAndANewConnectWorksOnceItIsBack) {
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(ConnectionString(), "", ""), 1) << doc.LastOpenError();
    CQueryRunner runner(doc);
    query_test::RecordingPresentation list;
    query_test::RecordingErrorDisplay errors;
    ASSERT_EQ(runner.RunQuery("select 1", list, &errors), 1);

    std::string description;
    if (GetParam().when == When::Streaming) {
        auto rs = doc.m_pConnection->Execute(
            "select g, repeat('x', 200) from generate_series(1, 5000000) g", nullptr,
            ado::adCmdUnspecified);
        ASSERT_FALSE(rs->IsEOF());
        rs->MoveNext();
        server_->StopImmediately();
        const std::uint32_t code = CodeOf(
            [&] {
                for (long rows = 0; rows < 5000000 && !rs->IsEOF(); ++rows) rs->MoveNext();
            },
            description);
        EXPECT_EQ(code, ado::kErrUnspecified) << description;
        EXPECT_NO_THROW(rs->Close());
    } else {
        server_->StopImmediately();
        const std::uint32_t code =
            CodeOf([&] { doc.m_pConnection->Execute("select 1", nullptr, ado::adCmdUnspecified); },
                   description);
        EXPECT_EQ(code, ado::kErrUnspecified) << description;
    }
    EXPECT_FALSE(description.empty());

    // What Execute SQL does next: a failed run, told once, and no crash.
    errors.shown.clear();
    EXPECT_EQ(runner.RunQuery("select 2", list, &errors), -1);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_FALSE(errors.shown[0].text.empty());

    // Disconnecting a dead connection and connecting anew once the server is back.
    try {
        doc.Disconnect();
    } catch (const ado::DataAccessError&) {
    }
    ASSERT_TRUE(server_->Start());
    ASSERT_EQ(doc.OpenSession(ConnectionString(), "", ""), 1) << doc.LastOpenError();
    list.rows.clear();
    ASSERT_EQ(CQueryRunner(doc).RunQuery("select 3", list, &errors), 1);
    EXPECT_EQ(list.rows.at(0).at(0), "3");
}

INSTANTIATE_TEST_SUITE_P(Roads, ServerStopped,
                         ::testing::Values(FaultCase{"NativeStreaming", Road::Native,
                                                     When::Streaming},
                                           FaultCase{"NativeIdle", Road::Native, When::Idle},
                                           FaultCase{"OdbcStreaming", Road::Odbc, When::Streaming},
                                           FaultCase{"OdbcIdle", Road::Odbc, When::Idle}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
