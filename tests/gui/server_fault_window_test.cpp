// The main window when its PostgreSQL server goes away (-m immediate), on the native and the
// ODBC path: Execute SQL ends with one clean message and says once that the connection was lost,
// the window goes on answering, and a new connect works once the server is back.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>

#include <string>

#include "dialog_answers.h"
#include "gui_test_support.h"
#include "resources/command_table.h"
#include "session/connect_workflow.h"
#include "support/own_postgres.h"

namespace {

using gui_test::ExpectDialog;

class ServerStoppedWindow : public gui_test::MainWindowTest,
                            public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        MainWindowTest::SetUp();
        ASSERT_TRUE(server_.ok()) << "the test's own PostgreSQL server did not start";
    }
    std::string ConnectionString() const {
        return GetParam() ? server_.OdbcString() : server_.NativeString();
    }
    // A message box, native or generic, its text kept.
    ExpectDialog<wxMessageDialogBase> AnyMessage() {
        return ExpectDialog<wxMessageDialogBase>([this](wxMessageDialogBase* box) {
            message_ = box->GetMessage().utf8_string();
            return static_cast<int>(wxID_OK);
        });
    }

    test_support::OwnPostgres server_;
    std::string message_;
};

TEST_P(ServerStoppedWindow, ExecuteSaysSoOnceAndTheWindowConnectsAgain) {
    Connect(ConnectionString());
    ExecuteInEditor("select 1");
    gui_test::Pump();
    ASSERT_EQ(StatusText(), "Query completed");

    server_.StopImmediately();
    const std::string before = InfoText();
    wxTEST_DIALOG(ExecuteInEditor("select 2"), AnyMessage());
    gui_test::Pump();
    EXPECT_FALSE(message_.empty());
    const std::string added = InfoText().substr(before.size());
    EXPECT_NE(added.find("malformed query"), std::string::npos) << added;
    // Either provider tells the lost link (the driver's word through ODBC): once, after the
    // statement's line; the session is no longer connected, and the title says so.
    EXPECT_EQ(LastInfoLine(), kConnectionGoneText);
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(frame_->GetTitle(), "TARVOLENT - not connected");
    ExecuteInEditor("select 2");
    gui_test::Pump();
    EXPECT_EQ(LastInfoLine(), "You must connect to a datasource first !");

    // The window still answers: its editor, its commands, its disconnect (without the
    // history's save question).
    frame_->autoSave = 0;
    view_->SqlEditor()->SetText("select 3");
    EXPECT_EQ(view_->SqlEditor()->GetText(), "select 3");
    SendCommand(resources::ID_DISCONNECT);
    gui_test::Pump();
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(frame_->GetTitle(), "TARVOLENT - not connected");

    ASSERT_TRUE(server_.Start());
    Connect(ConnectionString());
    ExecuteInEditor("select 4");
    gui_test::Pump();
    EXPECT_EQ(StatusText(), "Query completed");
}

INSTANTIATE_TEST_SUITE_P(Roads, ServerStoppedWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Odbc" : "Native"; });

}  // namespace
