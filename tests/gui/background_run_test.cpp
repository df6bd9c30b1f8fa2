// Work on the worker thread in the real window: long statements on every provider stopped from
// the indicator, the window alive meanwhile, LIST rows while the stream goes on, a stopped SQL
// file run and a window closed during a run.
#include "query/background_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "dialog_answers.h"
#include "dialogs/running_dlg.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "support/own_postgres.h"
#include "support/trickle_proxy.h"
#include "view/result_list.h"

using namespace gui_test;
using Clock = std::chrono::steady_clock;

namespace {

// A statement that would run for a minute or more.
const char kSqliteLong[] =
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
    "select count(*) from c";

// Calls `act` with the indicator once it shows and `ready` holds (checked every 20 ms); gives
// up at the bound of every wait, which only a fault reaches.
class WhenIndicatorShows final : public wxTimer {
  public:
    WhenIndicatorShows(CMainFrame& frame, std::function<void(CRunningDlg&)> act,
                       std::function<bool()> ready = {})
        : frame_(frame), act_(std::move(act)), ready_(std::move(ready)), start_(Clock::now()) {
        Start(20);
    }
    void Notify() override {
        CRunningDlg* indicator = frame_.WorkWatcher().Indicator();
        const bool late = Clock::now() - start_ > std::chrono::milliseconds(kFaultBoundMs);
        if (indicator != nullptr && !late && (!ready_ || ready_())) {
            Stop();
            shown = true;
            actedAt = Clock::now();
            act_(*indicator);
        } else if (late && indicator != nullptr) {
            // Past the time a case may wait, whatever runs is stopped: the case then fails on
            // `shown` instead of waiting for a statement that would run for minutes.
            Click(indicator->FindWindow(wxID_CANCEL));
        }
    }
    bool shown = false;
    Clock::time_point actedAt;

  private:
    CMainFrame& frame_;
    std::function<void(CRunningDlg&)> act_;
    std::function<bool()> ready_;
    Clock::time_point start_;
};

void PressStop(CRunningDlg& indicator) { Click(indicator.FindWindow(wxID_CANCEL)); }

void PressEscape(CRunningDlg& indicator) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&indicator);
    indicator.GetEventHandler()->ProcessEvent(key);
}

class BackgroundRunTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        frame_->displayErrors = 1;
    }

    // Runs `statement`, stops it from the indicator with `press`, and returns the error box's
    // text; checks that the stop took at most 10 s.
    std::string RunAndStop(const std::string& statement, void (*press)(CRunningDlg&) = PressStop) {
        WhenIndicatorShows stopper(*frame_, press);
        std::string shown;
        wxTEST_DIALOG(ExecuteInEditor(statement),
                      ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                          shown = box->GetMessage().utf8_string();
                          return static_cast<int>(wxID_OK);
                      }));
        EXPECT_TRUE(stopper.shown);
        EXPECT_LT(Clock::now() - stopper.actedAt, std::chrono::seconds(10));
        EXPECT_EQ(StatusText(), "malformed query, there was an error while executing the query");
        EXPECT_EQ(LastInfoLine(), "Query stopped by the user");
        // The next statement runs as usual (the report's seconds from a fixed clock).
        platform::SetFixedClock(1000);
        ExecuteInEditor("select 1");
        EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
        return shown;
    }
};

TEST_F(BackgroundRunTest, LongStatementStoppedOnEveryProvider) {
    platform::SetFixedClock(1000);
    ConnectSqlite();
    EXPECT_EQ(RunAndStop(kSqliteLong), "interrupted");
    doc_->Disconnect();

    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    EXPECT_EQ(RunAndStop("select pg_sleep(60)", PressEscape),
              "canceling statement due to user request");
    doc_->Disconnect();

    Connect("DSN=" + test_support::Env("TARVOLENT_ODBC_PG_DSN") + ";");
    EXPECT_NE(RunAndStop("select pg_sleep(60)").find("canceling statement due to user request"),
              std::string::npos);
    doc_->Disconnect();

    Connect("DSN=" + test_support::Env("TARVOLENT_ODBC_SQLITE_DSN") + ";");
    EXPECT_NE(RunAndStop(kSqliteLong).find("interrupted"), std::string::npos);
}

TEST_F(BackgroundRunTest, WindowTimerTicksWhileAStatementRuns) {
    ConnectSqlite();
    int ticks = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    ticker.Start(20);
    // Stopped once the window's timer has ticked a good many times during the run.
    const int before = ticks;
    WhenIndicatorShows stopper(*frame_, PressStop, [&] { return ticks - before >= 15; });
    wxTEST_DIALOG(ExecuteInEditor(kSqliteLong),
                  ExpectDialog<wxMessageDialogBase>(
                      [](wxMessageDialogBase*) { return static_cast<int>(wxID_OK); }));
    ticker.Stop();
    EXPECT_TRUE(stopper.shown);
    EXPECT_GE(ticks - before, 15);
}

TEST_F(BackgroundRunTest, ListShowsRowsBeforeASlowStreamEnds) {
    Connect("Provider=PostgreSQL;Data Source=" + test_support::Env("TARVOLENT_PG_CONNINFO") + ";");
    frame_->displayErrors = 0;
    view_->SetMaxRecords(-1);
    CResultList* list = view_->ResultList();
    // Each row is larger than the server's send buffer, so it leaves the server at once; the
    // whole stream would take 10 s.
    long shownWhileRunning = 0;
    WhenIndicatorShows stopper(
        *frame_,
        [&](CRunningDlg& indicator) {
            shownWhileRunning = list->GetItemCount();
            PressStop(indicator);
        },
        [&] { return list->GetItemCount() >= 3; });
    ExecuteInEditor(
        "select g, pg_sleep(0.02)::text || repeat('x', 10000) from generate_series(1, 500) g");
    EXPECT_TRUE(stopper.shown);
    EXPECT_GE(shownWhileRunning, 3);
    EXPECT_LT(shownWhileRunning, 500);
    // The rows presented before the stop stay.
    EXPECT_GE(list->GetItemCount(), shownWhileRunning);
    EXPECT_EQ(list->CellText(0, 0), "1");
    EXPECT_EQ(LastInfoLine(), "Query stopped by the user");
}

TEST_F(BackgroundRunTest, StoppedSqlFileRunEndsWithTheStoppedStatement) {
    ConnectSqlite();
    frame_->displayErrors = 0;
    const std::string path = dir_->File("run.sql");
    {
        std::ofstream file(path, std::ios::binary);
        file << "create table before_stop(x);\n"
             << kSqliteLong << ";\ncreate table after_stop(x);\n";
    }
    // The indicator may show for the tree's refresh after the first statement too; the Stop is
    // for the long statement.
    WhenIndicatorShows stopper(*frame_, PressStop, [this] {
        CRunningDlg* indicator = frame_->WorkWatcher().Indicator();
        for (wxWindow* child : indicator->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (text != nullptr &&
                text->GetLabel().utf8_string().find("with recursive") != std::string::npos)
                return true;
        }
        return false;
    });
    frame_->RunSqlFile(path);
    EXPECT_TRUE(stopper.shown);
    const std::string info = InfoText();
    EXPECT_NE(info.find("query OK - no records returned\n"
                        "query stopped by the user - the rest of the file is not run"),
              std::string::npos)
        << info;
    EXPECT_EQ(LastInfoLine(), "query stopped by the user - the rest of the file is not run");
    EXPECT_EQ(TreeTables(), (std::vector<std::string>{"before_stop"}));
}

TEST_F(BackgroundRunTest, AFileOfManyShortStatementsIsStoppedAfterTheStatementInProgress) {
    ConnectSqlite();
    frame_->displayErrors = 0;
    RunOnConnection("create table many(n integer)");
    const std::string path = dir_->File("many.sql");
    // Enough that the run outlasts the indicator's delay at a few microseconds a statement.
    constexpr int kStatements = 1000000;
    {
        // In one transaction, so that no statement waits for the disk.
        std::ofstream file(path, std::ios::binary);
        file << "begin;\n";
        for (int i = 1; i <= kStatements; ++i) file << "insert into many values (" << i << ");\n";
    }
    // Each statement takes a fraction of a millisecond: the indicator comes for the file as a
    // whole, and its Stop ends the file.
    WhenIndicatorShows stopper(*frame_, PressStop);
    frame_->RunSqlFile(path);
    const auto returned = Clock::now();
    ASSERT_TRUE(stopper.shown);
    EXPECT_LT(returned - stopper.actedAt, std::chrono::seconds(2));
    EXPECT_EQ(frame_->WorkWatcher().Indicator(), nullptr);
    EXPECT_EQ(LastInfoLine(), "query stopped by the user - the rest of the file is not run");

    // Every statement that ran reported its line, and no statement ran after the Stop.
    ExecuteInEditor("select count(*) from many");
    const int ran = std::stoi(std::string(view_->ResultList()->CellText(0, 0)));
    EXPECT_GT(ran, 0);
    EXPECT_LT(ran, kStatements);
    const std::string info = InfoText();
    std::size_t reported = 0;
    for (auto at = info.find("query OK - no records returned"); at != std::string::npos;
         at = info.find("query OK - no records returned", at + 1)) {
        ++reported;
    }
    EXPECT_EQ(reported, static_cast<std::size_t>(ran) + 1);  // and the begin
    EXPECT_NE(info.find("query OK - no records returned\n"
                        "query stopped by the user - the rest of the file is not run"),
              std::string::npos);
}

TEST_F(BackgroundRunTest, StopOnALinkThatTricklesReturnsAndTellsTheConnectionLost) {
    test_support::OwnPostgres server;
    ASSERT_TRUE(server.ok());
    test_support::TrickleProxy proxy(server.SocketPath());
    ASSERT_TRUE(proxy.ok());
    Connect("Provider=PostgreSQL;Data Source={host=127.0.0.1 port=" + std::to_string(proxy.Port()) +
            " dbname=postgres user=tarvolent sslmode=disable};");
    frame_->displayErrors = 0;
    view_->SetMaxRecords(-1);
    CResultList* list = view_->ResultList();
    // Stopped once rows are on screen and the link has begun to trickle.
    WhenIndicatorShows stopper(
        *frame_,
        [&](CRunningDlg& indicator) {
            proxy.Trickle();
            PressStop(indicator);
        },
        [&] { return list->GetItemCount() >= 100; });
    ExecuteInEditor("select g, repeat('x', 200) from generate_series(1, 5000000) g");
    const auto returned = Clock::now();
    ASSERT_TRUE(stopper.shown);
    EXPECT_LT(returned - stopper.actedAt, std::chrono::seconds(2));
    const std::string info = InfoText();
    EXPECT_NE(info.find("Query stopped by the user\n" + std::string(kConnectionLostText)),
              std::string::npos)
        << info;
    EXPECT_NE(doc_->m_bConnected, 1);
    // The rows shown before the Stop stay; the next Execute says there is no connection.
    EXPECT_GE(list->GetItemCount(), 100);
    ExecuteInEditor("select 1");
    EXPECT_EQ(LastInfoLine(), "You must connect to a datasource first !");
}

TEST_F(BackgroundRunTest, ClosingTheWindowStopsTheRunFirst) {
    ConnectSqlite();
    frame_->displayErrors = 0;
    bool destroyed = false;
    frame_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame_) destroyed = true;
        event.Skip();
    });
    WhenIndicatorShows closer(*frame_, [this](CRunningDlg&) { frame_->Close(); });
    ExecuteInEditor(kSqliteLong);
    EXPECT_TRUE(closer.shown);
    // The command ended as a stopped one; the window closes after it, disconnected.
    EXPECT_EQ(LastInfoLine(), "Query stopped by the user");
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
    EXPECT_NE(doc_->m_bConnected, 1);
    frame_ = nullptr;
}

// A server on a port of 127.0.0.1 that accepts connections and never says a word.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client >= 0) {
                accepted_ = true;
                client_ = client;
            }
        });
    }
    ~SilentServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        acceptor_.join();
        if (client_ >= 0) ::close(client_);
    }
    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> accepted_{false};
    int client_ = -1;
    std::thread acceptor_;
};

TEST_F(BackgroundRunTest, ConnectToAServerThatNeverAnswersIsStopped) {
    SilentServer server;
    WhenIndicatorShows stopper(*frame_, PressStop);
    EXPECT_EQ(doc_->OpenSession("Provider=PostgreSQL;Data Source=host=127.0.0.1 port=" +
                                    std::to_string(server.Port()) +
                                    " dbname=none user=none sslmode=disable;",
                                "", ""),
              0);
    EXPECT_TRUE(stopper.shown);
    // Given up at once after the Stop, before the connect timeout of 10 s would have ended it.
    EXPECT_LT(Clock::now() - stopper.actedAt, std::chrono::seconds(5));
    // The server's side of the connection, which its own thread takes.
    EXPECT_TRUE(PumpUntil([&] { return server.Accepted(); }));
    EXPECT_EQ(doc_->LastOpenError(), kOpenGivenUpText);
    EXPECT_NE(doc_->m_bConnected, 1);
    ASSERT_TRUE(doc_->m_pConnection);
    EXPECT_FALSE(doc_->m_pConnection->IsOpen());
    // The next connection opens as usual (the report's seconds from a fixed clock).
    ConnectSqlite();
    platform::SetFixedClock(1000);
    ExecuteInEditor("select 1");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds, 1 records returned");
}

}  // namespace
