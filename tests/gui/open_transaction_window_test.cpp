// An open transaction in the window: the status bar says so after the statement that left it
// open (read from the driver), and Disconnect, a second Connect and closing the window ask
// first; Cancel keeps everything as it was, Commit keeps the rows, Roll back undoes them.
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>

#include <string>

#include "dialog_answers.h"
#include "gui_test_support.h"
#include "platform/clock.h"
#include "resources/command_table.h"
#include "session/connect_workflow.h"

using namespace gui_test;
using namespace resources;

namespace {

class OpenTransactionWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The history is not saved on the way: only the transaction's question comes.
        if (frame_ != nullptr) frame_->autoSave = 0;
    }
    // Sends `command` and answers the question about the open transaction with `answer`;
    // returns the question's text.
    std::string AnswerQuestion(int command, int answer) {
        std::string asked;
        wxTEST_DIALOG(SendCommand(command),
                      ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                          asked = box->GetMessage().utf8_string();
                          return answer;
                      }));
        return asked;
    }
    long Rows(const std::string& path) {
        auto conn = ado::Connection::Create();
        conn->Open("Provider=SQLite;Data Source=" + path + ";", "", "");
        const long n = std::stol(
            conn->Execute("SELECT count(*) AS n FROM t", nullptr, -1)->Collect("n").ToText());
        conn->Close();
        return n;
    }
};

TEST_F(OpenTransactionWindow, StatusSaysSoAndDisconnectAsksFirst) {
    const std::string path = ConnectSqlite();
    RunOnConnection("CREATE TABLE t (a)");
    // The report's whole seconds come from the clock, which a second may turn under any run.
    platform::SetFixedClock(1000);
    ExecuteInEditor("select 1");
    EXPECT_EQ(StatusText(), "Query completed");
    ExecuteInEditor("BEGIN");
    EXPECT_EQ(StatusText(), "A transaction is open - Query completed");
    ExecuteInEditor("insert into t values (1)");
    EXPECT_EQ(StatusText(), "A transaction is open - Query completed");
    EXPECT_EQ(LastInfoLine(), "Query completed in 0 seconds no records returned");

    // Cancel: still connected, the transaction and the editor as they were.
    EXPECT_EQ(AnswerQuestion(ID_DISCONNECT, wxID_CANCEL), kTransactionOpenQuestion);
    EXPECT_EQ(doc_->m_bConnected, 1);
    EXPECT_TRUE(doc_->TransactionOpen());
    EXPECT_EQ(view_->SqlEditor()->GetText(), "insert into t values (1)");
    // A second Connect asks as well; Cancel shows no Connect dialog.
    AnswerQuestion(ID_NEW_CONNECTION, wxID_CANCEL);
    EXPECT_EQ(doc_->m_bConnected, 1);

    // Commit: the row is kept, then the disconnect steps.
    AnswerQuestion(ID_DISCONNECT, wxID_YES);
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(StatusText(), "disconnected from data source");
    EXPECT_NE(InfoText().find("Transaction committed"), std::string::npos);
    EXPECT_EQ(Rows(path), 1);

    // Roll back: the row is gone.
    Connect("Provider=SQLite;Data Source=" + path + ";");
    ExecuteInEditor("begin transaction");
    ExecuteInEditor("insert into t values (2)");
    AnswerQuestion(ID_DISCONNECT, wxID_NO);
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(Rows(path), 1);
    // Nothing open: Disconnect asks nothing (a box would fail the case).
    Connect("Provider=SQLite;Data Source=" + path + ";");
    SendCommand(ID_DISCONNECT);
    EXPECT_EQ(doc_->m_bConnected, 0);
}

TEST_F(OpenTransactionWindow, ClosingTheWindowAsksFirst) {
    REQUIRE_TEST_SERVERS();
    Connect("Provider=PostgreSQL;Data Source={" + test_support::Env("TARVOLENT_PG_CONNINFO") +
            "};");
    ExecuteInEditor("BEGIN");
    EXPECT_EQ(StatusText(), "A transaction is open - Query completed");
    // A failed statement leaves it open (aborted, still to be ended).
    wxTEST_DIALOG(ExecuteInEditor("select 1/0"),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase*) { return wxID_OK; }));
    EXPECT_EQ(StatusText(),
              "A transaction is open - malformed query, there was an error while executing the "
              "query");
    EXPECT_EQ(AnswerQuestion(ID_APP_EXIT, wxID_CANCEL), kTransactionOpenQuestion);
    Pump();
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_EQ(doc_->m_bConnected, 1);
    ExecuteInEditor("ROLLBACK");
    EXPECT_EQ(StatusText(), "Query completed");
    // Now nothing is open: the window closes without a question.
    CMainFrame* frame = frame_;
    SendCommand(ID_APP_EXIT);
    frame_ = nullptr;
    WaitUntilGone(frame);
}

}  // namespace
