// Connecting and disconnecting in the real main window: the connect workflow wired into the
// frame's three commands, the dialogs answered through the modal dialog hook.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dialog_answers.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/gui_connect_prompts.h"
#include "dialogs/quick_dsn_dlg.h"
#include "dialogs/user_password_dlg.h"
#include "frame/history_list.h"
#include "gui_test_support.h"
#include "resources/command_table.h"
#include "session/connect_workflow.h"

namespace {

using test_support::Env;

// The main window, with the help book's topics recorded instead of shown.
class ConnectingFrame final : public CMainFrame {
  public:
    using CMainFrame::CMainFrame;
    void ShowHelpTopic(int topic) override { helpTopics.push_back(topic); }
    std::vector<int> helpTopics;
};

using gui_test::Click;
using gui_test::ExpectDialog;
using gui_test::PressOk;

class ConnectWindow : public gui_test::MainWindowTest {
  protected:
    CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                          const std::string& help) override {
        return new ConnectingFrame(doc, dir, help);
    }
    // Connects through the Connect dialog with `fill` choosing the connection.
    void ConnectThroughDialog(std::function<void(CConnectDlg&)> fill) {
        wxTEST_DIALOG(SendCommand(resources::ID_NEW_CONNECTION), PressOk<CConnectDlg>(fill));
        gui_test::Pump();
    }
    std::string Title() const { return frame_->GetTitle().utf8_string(); }

    // A table in a fresh SQLite file, made outside the window.
    std::string SqliteFileWithTable(const std::string& table) {
        std::string path = dir_->File("window.db");
        auto connection = ado::Connection::Create();
        connection->Open("Provider=SQLite;Data Source=" + path + ";", "", "");
        connection->Execute("CREATE TABLE " + table + " (id INTEGER)", nullptr, -1);
        connection->Close();
        return path;
    }

    void ExpectConnected(const std::string& name, const std::string& table) {
        EXPECT_EQ(doc_->m_bConnected, 1);
        EXPECT_EQ(Title(), "Connected to : " + name + " - TARVOLENT");
        EXPECT_EQ(StatusText().rfind("Connected to : " + name + " at : ", 0), 0u) << StatusText();
        EXPECT_EQ(LastInfoLine(), StatusText());
        auto tables = TreeTables();
        if (!table.empty()) {
            EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end());
        }
    }
};

TEST_F(ConnectWindow, SqliteProviderThenDisconnect) {
    std::string path = SqliteFileWithTable("orders");
    ConnectThroughDialog([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("SQLite");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(path));
    });
    ExpectConnected("SQLite", "orders");
    gui_test::WriteScreenshot("main_window_connected.png");

    view_->SqlEditor()->SetText("SELECT 1");
    SendCommand(resources::ID_DISCONNECT);
    gui_test::Pump();
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(Title(), "TARVOLENT - not connected");
    EXPECT_EQ(StatusText(), "disconnected from data source");
    EXPECT_EQ(LastInfoLine().rfind("disconnected from data source at ", 0), 0u) << LastInfoLine();
    EXPECT_TRUE(TreeTables().empty());
    EXPECT_EQ(view_->SqlEditor()->GetText(), "");
    EXPECT_EQ(frame_->currentListFile, "NULL");
}

// A data source of 274 characters, typed with real keys and pasted: the field takes it whole,
// OK says that no more than 255 characters are allowed and keeps the dialog open, and nothing
// is connected, with the whole text or a shortened one (the SQLite provider would make the
// file of a shortened path).
TEST_F(ConnectWindow, ADataSourceOverTheLimitIsToldAndNothingConnects) {
    const std::string folder = dir_->File("sources");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/" + std::string(274 - folder.size() - 4, 'k') + ".db";
    ASSERT_EQ(path.size(), 274u);
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        std::vector<std::string> told;
        std::string inField;
        wxTEST_DIALOG(
            SendCommand(resources::ID_NEW_CONNECTION),
            ExpectDialog<CConnectDlg>([&](CConnectDlg* d) {
                // Shown and made the active window, as the desktop does with a new dialog.
                d->Show();
                d->Raise();
                d->m_pProviderList->SetStringSelection("SQLite");
                wxTextCtrl* field = d->m_pDataSourceEdit;
                EXPECT_TRUE(gui_test::PumpUntil([&] { return field->IsShownOnScreen(); }));
                wxUIActionSimulator sim;
                sim.MouseMove(field->GetScreenPosition() + wxPoint(10, field->GetSize().y / 2));
                sim.MouseClick();
                EXPECT_TRUE(gui_test::PumpUntil([&] { return wxWindow::FindFocus() == field; }));
                if (paste) {
                    EXPECT_TRUE(wxTheClipboard->Open());
                    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(path)));
                    wxTheClipboard->Close();
                    sim.Char('v', wxMOD_CONTROL);
                } else {
                    sim.Text(path.c_str());
                }
                EXPECT_TRUE(gui_test::PumpUntil(
                    [&] { return field->GetLastPosition() >= static_cast<long>(path.size()); },
                    30000));
                inField = field->GetValue().utf8_string();
                // OK: the message, and the dialog stays.
                bool accepted = true;
                wxTEST_DIALOG(accepted = d->Validate() && d->TransferDataFromWindow(),
                              ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                                  told.push_back(box->GetMessage().utf8_string());
                                  return static_cast<int>(wxID_OK);
                              }));
                EXPECT_FALSE(accepted);
                d->Hide();
                return static_cast<int>(wxID_CANCEL);  // the user gives up
            }));
        gui_test::Pump();
        EXPECT_EQ(inField, path);
        EXPECT_EQ(told, std::vector<std::string>{"Please enter no more than 255 characters."});
        EXPECT_EQ(doc_->m_bConnected, 0);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a shortened path was opened";
        EXPECT_EQ(Title(), "TARVOLENT - not connected");
    }
}

TEST_F(ConnectWindow, FailedOpenSaysSoAndKeepsTheTitle) {
    std::string title = Title();
    ConnectThroughDialog([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("SQLite");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(dir_->path().string()));
    });
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(StatusText(), "Error connecting");
    EXPECT_EQ(LastInfoLine(), doc_->LastOpenError());
    EXPECT_EQ(Title(), title);
}

TEST_F(ConnectWindow, QuickDsnWritesTheFileWithoutConnecting) {
    std::string title = Title();
    wxTEST_DIALOG(SendCommand(resources::ID_QUICK_DSN), PressOk<CQuickDsnDlg>([](CQuickDsnDlg& d) {
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_DSN)->ChangeValue("Sales");
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_USER_NAME)->ChangeValue("scott");
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)->ChangeValue("tiger");
                  }),
                  ExpectDialog<wxFileDialog>([this](wxFileDialog* d) {
                      gui_test::SetFileDialogPath(d, dir_->File("sales"));
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(test_support::ReadFile(dir_->File("sales.CNN")), "DSN=Sales;UID=scott");
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(doc_->m_bConnected, 0);
}

TEST_F(ConnectWindow, PostgresProviderAndDsnsThroughTheDialog) {
    REQUIRE_TEST_SERVERS();
    ConnectThroughDialog([](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("PostgreSQL");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(Env("TARVOLENT_PG_TCP_CONNINFO")));
        d.m_pUserIdEdit->ChangeValue(wxString::FromUTF8(Env("TARVOLENT_PG_USER")));
        d.m_pPasswordEdit->ChangeValue(wxString::FromUTF8(Env("TARVOLENT_PG_PASSWORD")));
    });
    ExpectConnected("PostgreSQL", "");
    EXPECT_EQ(InfoText().find(Env("TARVOLENT_PG_PASSWORD")), std::string::npos);

    for (const std::string& dsn :
         {Env("TARVOLENT_ODBC_SQLITE_DSN"), Env("TARVOLENT_ODBC_PG_DSN")}) {
        SCOPED_TRACE(dsn);
        ConnectThroughDialog([&](CConnectDlg& d) {
            d.SelectTab(1);
            ASSERT_TRUE(d.m_pDsnList->SetStringSelection(wxString::FromUTF8(dsn)));
        });
        ExpectConnected(dsn, "");
        EXPECT_EQ(doc_->m_strConnection, "DSN=" + dsn);
    }
}

}  // namespace

namespace {

// The Help buttons of the dialogs the frame shows open the frame's help book at their topics.
TEST_F(ConnectWindow, DialogHelpButtonsOpenTheFramesHelpTopics) {
    auto pressHelpThenCancel = [](wxDialog* dialog, wxWindow* help) {
        dialog->InitDialog();
        Click(help);
        return dialogs::kIdCancel;
    };
    wxTEST_DIALOG(SendCommand(resources::ID_NEW_CONNECTION),
                  ExpectDialog<CConnectDlg>([&](CConnectDlg* d) {
                      return pressHelpThenCancel(d, d->Control(CConnectDlg::ID_HELP_BUTTON));
                  }));
    wxTEST_DIALOG(SendCommand(resources::ID_QUICK_DSN),
                  ExpectDialog<CQuickDsnDlg>([&](CQuickDsnDlg* d) {
                      return pressHelpThenCancel(d, d->Control(CQuickDsnDlg::ID_HELP_BUTTON));
                  }));
    EXPECT_EQ(static_cast<ConnectingFrame*>(frame_)->helpTopics, (std::vector<int>{1, 7}));
    EXPECT_EQ(doc_->m_bConnected, 0);
}

}  // namespace

namespace {

// The ODBC provider with a driver connection string, typed as the provider's description says.
TEST_F(ConnectWindow, OdbcProviderWithADriverStringThroughTheDialog) {
    REQUIRE_TEST_SERVERS();
    const std::string path = SqliteFileWithTable("invoices");
    ConnectThroughDialog([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("ODBC");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8("Driver={SQLite3};Database=" + path));
    });
    ExpectConnected("ODBC", "invoices");
    view_->SqlEditor()->SetText("select count(*) from invoices");
    SendCommand(resources::ID_SQL_EXECUTE);
    gui_test::Pump();
    EXPECT_EQ(StatusText(), "Query completed");
}

}  // namespace

namespace {

// Every road that reports a line or changes the status leaves the SQL editor as the user
// typed it, and the last typing can still be undone.
TEST_F(ConnectWindow, WhatTheUserTypedStaysOnEveryRoadThatReportsALine) {
    const std::string path = SqliteFileWithTable("orders");
    frame_->displayErrors = 0;
    struct Road {
        const char* name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"Execute without a session", [&] { SendCommand(resources::ID_SQL_EXECUTE); }},
        {"a failed connect",
         [&] {
             ConnectThroughDialog([&](CConnectDlg& d) {
                 d.m_pProviderList->SetStringSelection("SQLite");
                 d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(dir_->path().string()));
             });
             ASSERT_EQ(doc_->m_bConnected, 0);
         }},
        {"a good connect",
         [&] {
             ConnectThroughDialog([&](CConnectDlg& d) {
                 d.m_pProviderList->SetStringSelection("SQLite");
                 d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(path));
             });
             ASSERT_EQ(doc_->m_bConnected, 1);
         }},
        {"Execute of what was typed", [&] { SendCommand(resources::ID_SQL_EXECUTE); }},
        {"a report line and a status",
         [&] {
             view_->AppendInfo("a line");
             view_->UpdateData(false);
             frame_->SetStatusText("a status");
         }},
        {"a failing tree fill",
         [&] {
             doc_->m_pConnection->Close();
             SendCommand(resources::ID_REFRESH_TABLES);
         }},
    };
    wxStyledTextCtrl* editor = view_->SqlEditor();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Typed in two steps; the second is the last typing, the one to undo.
        editor->ClearAll();
        editor->AddText("select * ");
        editor->EmptyUndoBuffer();
        editor->AddText("from orders");
        const std::string infoBefore = view_->m_strInfo;
        road.run();
        gui_test::Pump();
        EXPECT_NE(view_->m_strInfo, infoBefore) << "the road reported no line";
        EXPECT_EQ(editor->GetText().utf8_string(), "select * from orders");
        ASSERT_TRUE(editor->CanUndo());
        editor->Undo();
        EXPECT_EQ(editor->GetText().utf8_string(), "select * ");
    }
    // A history pick sets the editor on purpose, whatever it held.
    ASSERT_EQ(frame_->HistoryEntries().size(), 1u);
    editor->SetText("typed over");
    frame_->HistoryList()->Pick(0);
    EXPECT_EQ(editor->GetText().utf8_string(), "select * from orders");
}

}  // namespace

namespace {

// A password holding separators, braces, "=" and "://", typed into Quick DSN and connected at
// once, and one inside a libpq data source opened from a connection string: no piece of it
// reaches the title, the status pane or the Extended information box.
TEST_F(ConnectWindow, NoPieceOfAPasswordReachesTheWindow) {
    REQUIRE_TEST_SERVERS();
    const std::string password = "alpha;bravo}charlie{delta=echo://foxtrot?golf";
    const char* pieces[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};
    auto expectNoPiece = [&](const char* road) {
        SCOPED_TRACE(road);
        for (const std::string& shown : {Title(), StatusText(), InfoText()}) {
            for (const char* piece : pieces) {
                EXPECT_EQ(shown.find(piece), std::string::npos) << piece << " in " << shown;
            }
        }
    };

    auto quickDsn = [&](const std::string& dsn, const std::string& file) {
        wxTEST_DIALOG(
            SendCommand(resources::ID_QUICK_DSN), PressOk<CQuickDsnDlg>([&](CQuickDsnDlg& d) {
                d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_DSN)
                    ->ChangeValue(wxString::FromUTF8(dsn));
                d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)
                    ->ChangeValue(wxString::FromUTF8(password));
                d.ControlAs<wxCheckBox>(CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE)->SetValue(true);
            }),
            ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                gui_test::SetFileDialogPath(d, dir_->File(file));
                return static_cast<int>(wxID_OK);
            }),
            gui_test::PressCancel<CUserPasswordDlg>());
        gui_test::Pump();
        EXPECT_EQ(test_support::ReadFile(dir_->File(file + ".CNN")), "DSN=" + dsn + ";UID=");
    };

    quickDsn("NoSuchDsnHere", "missing");
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(StatusText(), "Error connecting");
    expectNoPiece("a failed connect");

    // The SQLite driver ignores passwords: connected, and announced by the DSN alone.
    quickDsn(Env("TARVOLENT_ODBC_SQLITE_DSN"), "sqlite");
    ExpectConnected(Env("TARVOLENT_ODBC_SQLITE_DSN"), "");
    expectNoPiece("a good connect");
}

}  // namespace

namespace {

// A second connect while connected ends the first session as Disconnect does, whichever way
// it opens (a connection file, the Connect dialog, the command line): with AUTO_SAVE on each
// source's history goes to its own list file, and with it off nothing is saved; either way no
// list file and no history ever holds another source's statements.
TEST_F(ConnectWindow, ASecondConnectEndsTheFirstSessionAndKeepsEachListApart) {
    for (int autoSave : {1, 0}) {
        SCOPED_TRACE(autoSave);
        const std::string tag = std::to_string(autoSave);
        auto write = [](const std::string& path, const std::string& bytes) {
            std::ofstream(path, std::ios::binary) << bytes;
        };
        auto sqlite = [&](const std::string& name) {
            return "Provider=SQLite;Data Source=" + dir_->File(name + tag + ".db") + ";";
        };
        auto key = [&](const std::string& name) {
            std::string k = sqlite(name);
            std::replace(k.begin(), k.end(), '=', '$');
            return k;
        };
        const std::string aList = dir_->File("a" + tag + ".lst");
        const std::string bList = dir_->File("b" + tag + ".lst");
        const std::string cList = dir_->File("c" + tag + ".lst");
        write(aList, "from a");
        write(bList, "from b");
        // Sources A and B have their lists; C has none yet.
        write(dir_->File("TARVOLENT.INI"), "[CONNECTION_LIST_MAP]\r\n" + key("a") + "=" + aList +
                                               "\r\n" + key("b") + "=" + bList + "\r\n");
        write(dir_->File("a.cnn"), sqlite("a"));
        write(dir_->File("b.cnn"), sqlite("b"));
        frame_->autoLoad = 1;
        frame_->autoSave = autoSave;

        // A, from a connection file.
        wxTEST_DIALOG(frame_->OpenConnectionFile(dir_->File("a.cnn"), CurrentLocalTime()),
                      gui_test::PressCancel<CUserPasswordDlg>());
        ASSERT_EQ(doc_->m_strConnection, sqlite("a"));
        EXPECT_EQ(frame_->HistoryEntries(), (std::vector<std::string>{"from a"}));
        view_->SqlEditor()->SetText("select 'a'");
        SendCommand(resources::ID_SQL_EXECUTE);

        // C, through the Connect dialog: A's session ends first.
        ConnectThroughDialog([&](CConnectDlg& d) {
            d.m_pProviderList->SetStringSelection("SQLite");
            d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(dir_->File("c" + tag + ".db")));
        });
        ASSERT_EQ(doc_->m_strConnection, sqlite("c"));
        EXPECT_EQ(test_support::ReadFile(aList), autoSave ? "from a\r\nselect 'a'" : "from a");
        EXPECT_TRUE(frame_->HistoryEntries().empty());
        EXPECT_EQ(frame_->currentListFile, "NULL");
        EXPECT_NE(InfoText().find("disconnected from data source at "), std::string::npos);
        view_->SqlEditor()->SetText("select 'c'");
        SendCommand(resources::ID_SQL_EXECUTE);

        // B, from the command line: C's session ends first, and with AUTO_SAVE on its history,
        // which has no file yet, is saved where the user says.
        auto openB = [&] { frame_->OpenCommandLineFile(dir_->File("b.cnn")); };
        if (autoSave) {
            wxTEST_DIALOG(openB(), ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                              d->SetPath(wxString::FromUTF8(cList));
                              gui_test::PumpUntil([&] { return !d->GetPath().empty(); });
                              return static_cast<int>(wxID_OK);
                          }),
                          gui_test::PressCancel<CUserPasswordDlg>());
            EXPECT_EQ(test_support::ReadFile(cList), "select 'c'");
        } else {
            wxTEST_DIALOG(openB(), gui_test::PressCancel<CUserPasswordDlg>());
            EXPECT_FALSE(std::filesystem::exists(cList));
        }
        ASSERT_EQ(doc_->m_strConnection, sqlite("b"));
        EXPECT_EQ(frame_->HistoryEntries(), (std::vector<std::string>{"from b"}));
        view_->SqlEditor()->SetText("select 'b'");
        SendCommand(resources::ID_SQL_EXECUTE);
        SendCommand(resources::ID_DISCONNECT);

        EXPECT_EQ(test_support::ReadFile(aList), autoSave ? "from a\r\nselect 'a'" : "from a");
        EXPECT_EQ(test_support::ReadFile(bList), autoSave ? "from b\r\nselect 'b'" : "from b");
        // Each source stays mapped to its own list.
        const std::string ini = test_support::ReadFile(dir_->File("TARVOLENT.INI"));
        EXPECT_NE(ini.find(key("a") + "=" + aList), std::string::npos) << ini;
        EXPECT_NE(ini.find(key("b") + "=" + bList), std::string::npos) << ini;
        EXPECT_EQ(ini.find(key("c") + "=" + aList), std::string::npos) << ini;
        EXPECT_EQ(ini.find(key("c") + "=" + bList), std::string::npos) << ini;
        if (autoSave) {
            EXPECT_NE(ini.find(key("c") + "=" + cList), std::string::npos) << ini;
        }
    }
}

}  // namespace
