// Stop on links where the server does not answer in time: a proxy that trickles one byte a
// second, a server process stopped with SIGSTOP. A Stop returns within 2 seconds on every one
// of them; the statement is reported as stopped, the connection as lost, and the server serves
// a new connection. A Stop pressed as a statement starts still stops it, and the connection
// then goes on.
//
// The cases stop and slow a server of their own, so the shared test server is not touched.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>

#include "../core/query/recorders.h"
#include "ado/ado.h"
#include "query/execute_report.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "support/own_postgres.h"
#include "support/test_support.h"
#include "support/trickle_proxy.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Watches as the window does (pumping, which carries a Stop on to its deadline) and presses
// Stop once `ready` holds; notes when the Stop was pressed and when the run was done.
class StoppingWatcher final : public IWorkWatcher {
  public:
    explicit StoppingWatcher(std::function<bool(CWorkRun&)> ready) : ready_(std::move(ready)) {}
    void Watch(CWorkRun& run) override {
        const Clock::time_point start = Clock::now();
        while (!run.WaitForSteps(20ms)) {
            run.Pump();
            if (pressed) continue;
            readyInTime = ready_(run);
            // A case whose moment never comes is stopped anyway, and fails on readyInTime.
            if (readyInTime || Clock::now() - start > 30s) {
                pressed = true;
                stopAt = Clock::now();
                run.RequestStop();
            }
        }
        doneAt = Clock::now();
    }
    bool pressed = false;
    bool readyInTime = false;
    Clock::time_point stopAt;
    Clock::time_point doneAt;

  private:
    std::function<bool(CWorkRun&)> ready_;
};

class StopOnASlowServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new test_support::OwnPostgres(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        ASSERT_TRUE(server_->ok()) << "the test's own PostgreSQL server did not start";
        ASSERT_TRUE(server_->Start());
    }

    // What every case checks after its Stop: it returned in time, the statement was stopped
    // and said so, the session lost its connection, and the server takes a new one.
    void ExpectStoppedAndLost(CBrindlexDoc& doc, CQueryRunner& runner, StoppingWatcher& watcher,
                              int rows, const query_test::RecordingErrorDisplay& errors) {
        EXPECT_TRUE(watcher.readyInTime);
        EXPECT_LT(watcher.doneAt - watcher.stopAt, 2s);
        EXPECT_EQ(rows, -1);
        EXPECT_TRUE(runner.WasStopped());
        EXPECT_TRUE(runner.LostConnection());
        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0].caption, kTextQueryStopped);
        EXPECT_EQ(errors.shown[0].text, kConnectionLostText);
        EXPECT_NE(doc.m_bConnected, 1);
        EXPECT_EQ(doc.m_strConnection, "");
        EXPECT_FALSE(doc.m_pConnection.Lent());

        CBrindlexDoc fresh;
        ASSERT_EQ(fresh.OpenSession(server_->NativeString(), "", ""), 1) << fresh.LastOpenError();
        query_test::RecordingPresentation list;
        EXPECT_EQ(CQueryRunner(fresh).RunQuery("select 3", list, nullptr), 1);
    }

    static test_support::OwnPostgres* server_;
};

test_support::OwnPostgres* StopOnASlowServer::server_ = nullptr;

struct TrickleCase {
    const char* name;
    // The connection string through the proxy on `port`.
    std::function<std::string(int port)> connection;
    // The link trickles from the client's next request on rather than at once. psqlODBC reads
    // a big result a FETCH at a time, and dies of SIGSEGV in SQLFetch when its link ends after
    // the first rows of a FETCH's answer have arrived and before the rest, Stop or no Stop
    // (tests/db/psqlodbc_faults_test.cpp). Trickling from a request on, the link still ends
    // under the given-up worker, but before a whole row of the answer it waits for.
    bool fromTheNextRequest;
};

TEST_F(StopOnASlowServer, ThroughALinkThatTricklesOneByteASecond) {
    const TrickleCase cases[] = {
        {"native",
         [](int port) {
             return "Provider=PostgreSQL;Data Source={host=127.0.0.1 port=" + std::to_string(port) +
                    " dbname=postgres user=tarvolent sslmode=disable};";
         },
         false},
        {"psqlODBC",
         [](int port) {
             return "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" +
                    std::to_string(port) + ";Database=postgres;Username=tarvolent;SSLmode=disable;";
         },
         true},
    };
    for (const TrickleCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBrindlexDoc doc;
        // Declared after the session, so that it ends first: a worker still reading from it
        // then meets the end of its link, and the session joins it.
        test_support::TrickleProxy proxy(server_->SocketPath());
        ASSERT_TRUE(proxy.ok());
        ASSERT_EQ(doc.OpenSession(c.connection(proxy.Port()), "", ""), 1) << doc.LastOpenError();
        CQueryRunner runner(doc);
        runner.SetMaxRecords(-1);
        // Stop once the rows flow and the link has begun to trickle.
        StoppingWatcher watcher([&proxy, &c](CWorkRun& run) {
            if (run.RowsSoFar() < 1000) return false;
            if (c.fromTheNextRequest) {
                proxy.TrickleFromTheNextRequest();
            } else {
                proxy.Trickle();
            }
            return true;
        });
        runner.SetWatcher(&watcher);
        query_test::RecordingPresentation list;
        query_test::RecordingErrorDisplay errors;
        const int rows = runner.RunQuery(
            "select g, repeat('x', 200) from generate_series(1, 5000000) g", list, &errors);
        ExpectStoppedAndLost(doc, runner, watcher, rows, errors);
        // The rows presented before the Stop stay.
        EXPECT_GE(list.rows.size(), 1000u);
    }
}

struct FrozenCase {
    const char* name;
    bool odbc;
    bool postmasterToo;
};

TEST_F(StopOnASlowServer, WithTheServerProcessStopped) {
    // The ODBC driver sends its cancel request on the calling thread and waits for the
    // postmaster's answer, so a frozen postmaster is tried on the native path only.
    const FrozenCase cases[] = {
        {"native, the connection's server process", false, false},
        {"native, the whole server", false, true},
        {"psqlODBC, the connection's server process", true, false},
    };
    for (const FrozenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server_->Start());
        CBrindlexDoc doc;
        ASSERT_EQ(doc.OpenSession(c.odbc ? server_->OdbcString() : server_->NativeString(), "", ""),
                  1)
            << doc.LastOpenError();
        CQueryRunner runner(doc);
        query_test::RecordingPresentation list;
        ASSERT_EQ(runner.RunQuery("select pg_backend_pid()", list, nullptr), 1);
        const int backend = std::stoi(list.rows.at(0).at(0));
        const int postmaster = server_->ServerPid();
        ASSERT_GT(postmaster, 0);

        // Stop once the statement runs at the server and its process is stopped.
        ado::Connection observer;
        observer.Open(server_->NativeString(), "", "");
        auto runs = [&] {
            return observer
                       .Execute("select count(*) from pg_stat_activity where pid = " +
                                    std::to_string(backend) + " and state = 'active'",
                                nullptr, -1)
                       ->GetFields()
                       .Item(0L)
                       .Value()
                       .ToText() == "1";
        };
        bool frozen = false;
        StoppingWatcher watcher([&](CWorkRun&) {
            if (!frozen && !runs()) return false;
            if (!frozen) {
                frozen = ::kill(backend, SIGSTOP) == 0 &&
                         (!c.postmasterToo || ::kill(postmaster, SIGSTOP) == 0);
            }
            return frozen;
        });
        runner.SetWatcher(&watcher);
        query_test::RecordingErrorDisplay errors;
        const int rows = runner.RunQuery("select pg_sleep(60)", list, &errors);
        // The server goes on before anything else is asked of it.
        ::kill(backend, SIGCONT);
        if (c.postmasterToo) ::kill(postmaster, SIGCONT);
        ExpectStoppedAndLost(doc, runner, watcher, rows, errors);
    }
}

TEST_F(StopOnASlowServer, AStopPressedAsTheStatementStartsStillStopsIt) {
    // Pressed at once: before the worker has sent the statement, or just after; either way
    // the statement stops well before the deadline, and the connection goes on.
    const char* connections[] = {"native", "psqlODBC"};
    for (const char* name : connections) {
        SCOPED_TRACE(name);
        CBrindlexDoc doc;
        const bool odbc = std::string(name) == "psqlODBC";
        ASSERT_EQ(doc.OpenSession(odbc ? server_->OdbcString() : server_->NativeString(), "", ""),
                  1)
            << doc.LastOpenError();
        CQueryRunner runner(doc);
        StoppingWatcher watcher([](CWorkRun&) { return true; });
        runner.SetWatcher(&watcher);
        query_test::RecordingPresentation list;
        query_test::RecordingErrorDisplay errors;
        EXPECT_EQ(runner.RunQuery("select pg_sleep(30)", list, &errors), -1);
        EXPECT_TRUE(runner.WasStopped());
        EXPECT_FALSE(runner.LostConnection());
        EXPECT_LT(watcher.doneAt - watcher.stopAt, CWorkRun::kCutLinkAfter);
        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0].caption, kTextQueryStopped);
        EXPECT_EQ(doc.m_bConnected, 1);
        EXPECT_EQ(runner.RunQuery("select 4", list, &errors), 1);
        EXPECT_EQ(list.rows.back().at(0), "4");
    }
}

}  // namespace
