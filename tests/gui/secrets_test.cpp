// One scenario: a password typed on every road that takes one, then everything that can be
// saved is saved. No half of the password may be found in any file under the program
// directory, in any saved file, on stdout or stderr, or in any text the window showed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ado/ado.h"
#include "dialog_answers.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/quick_dsn_dlg.h"
#include "dialogs/user_password_dlg.h"
#include "gui_test_support.h"
#include "resources/command_table.h"

namespace {

using gui_test::ExpectDialog;
using gui_test::PressOk;
using test_support::Env;

constexpr char kPassword[] = "Pw-K7q;x}{Zr9";
// Each half on its own must never appear: its first six and its last six characters, which
// the halves of 6 + 7 and of 7 + 6 characters contain.
const std::string kHalves[] = {"Pw-K7q", "x}{Zr9"};

// The password as a libpq conninfo value, as a URI's user information, and as an ODBC value.
std::string ConninfoQuoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}
std::string PercentEncoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
std::string OdbcBraced(const std::string& value) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}
// Every text of a window and its children as the user sees it: labels, field values (not
// those of masked fields), list cells, tree items, the title and the status bar.
void CollectTexts(wxWindow* window, std::string& out) {
    out += window->GetLabel().utf8_string() + "\n";
    // A masked field shows dots, not what it holds.
    if (auto* text = dynamic_cast<wxTextCtrl*>(window); text && !text->HasFlag(wxTE_PASSWORD))
        out += text->GetValue().utf8_string();
    if (auto* editor = dynamic_cast<wxStyledTextCtrl*>(window))
        out += editor->GetText().utf8_string();
    if (auto* choice = dynamic_cast<wxChoice*>(window)) {
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            out += choice->GetString(i).utf8_string() + "\n";
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
        for (long row = 0; row < list->GetItemCount(); ++row) {
            for (int column = 0; column < list->GetColumnCount(); ++column)
                out += list->GetItemText(row, column).utf8_string() + "\t";
        }
    }
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) {
        std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId item) {
            out += tree->GetItemText(item).utf8_string() + "\n";
            wxTreeItemIdValue cookie;
            for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie))
                walk(child);
        };
        if (tree->GetRootItem().IsOk()) walk(tree->GetRootItem());
    }
    if (auto* status = dynamic_cast<wxStatusBar*>(window)) {
        for (int pane = 0; pane < status->GetFieldsCount(); ++pane)
            out += status->GetStatusText(pane).utf8_string() + "\n";
    }
    for (wxWindow* child : window->GetChildren()) CollectTexts(child, out);
}

// Stdout and stderr of this process go to files while it lives.
class CapturedOutput {
  public:
    CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            saved_[fd - 1] = ::dup(fd);
            FILE* file = std::fopen(Path(fd).c_str(), "w");
            ::dup2(::fileno(file), fd);
            std::fclose(file);
        }
    }
    ~CapturedOutput() { Restore(); }
    void Restore() {
        if (saved_[0] < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            ::dup2(saved_[fd - 1], fd);
            ::close(saved_[fd - 1]);
            saved_[fd - 1] = -1;
        }
    }
    std::string Path(int fd) const { return dir_.File(fd == 1 ? "stdout" : "stderr"); }

  private:
    test_support::TempDir dir_;
    int saved_[2] = {-1, -1};
};

class Secrets : public gui_test::MainWindowTest {
  protected:
    void SetUp() override {
        REQUIRE_TEST_SERVERS();
        MainWindowTest::SetUp();
        // Each road's connect ends the session before it as a Disconnect does; every road
        // saves its history itself (SaveEverything), so no save dialog comes in between.
        frame_->autoSave = 0;
        // A role of its own that logs in with the password over TCP.
        role_ = test_support::UniqueName("secret_role");
        admin_ = ado::Connection::Create();
        admin_->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "",
                     "");
        admin_->Execute("CREATE ROLE " + role_ + " LOGIN PASSWORD '" + kPassword + "'", nullptr,
                        -1);
        admin_->Execute("GRANT ALL ON SCHEMA public TO " + role_, nullptr, -1);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        if (admin_) {
            admin_->Execute("DROP OWNED BY " + role_, nullptr, -1);
            admin_->Execute("DROP ROLE " + role_, nullptr, -1);
        }
    }

    void Seen() { CollectTexts(frame_, shown_); }

    // Connects through the Connect dialog, then runs a statement with its result in SQL.TXT.
    // A data source that holds the password shows it in the field it was typed into: that
    // field's own text is what the user typed, not something the program shows.
    void ConnectAndRun(const std::function<void(CConnectDlg&)>& fill) {
        wxTEST_DIALOG(SendCommand(resources::ID_NEW_CONNECTION),
                      PressOk<CConnectDlg>([&](CConnectDlg& d) {
                          fill(d);
                          const wxString typed = d.m_pDataSourceEdit->GetValue();
                          d.m_pDataSourceEdit->ChangeValue("");
                          CollectTexts(&d, shown_);
                          d.m_pDataSourceEdit->ChangeValue(typed);
                      }));
        gui_test::Pump();
        Seen();
        EXPECT_EQ(doc_->m_bConnected, 1) << InfoText();
        RunToFile();
        SaveEverything("road" + std::to_string(++roads_));
    }
    void RunToFile() {
        if (doc_->m_bConnected != 1) return;
        frame_->outputDevice = 3;
        frame_->autoShowText = 0;
        ExecuteInEditor("select 'row' as r, 42 as n");
        gui_test::Pump();
        Seen();
        frame_->outputDevice = 1;
        ExecuteInEditor("select 'row' as r, 42 as n");
        gui_test::Pump();
        Seen();
    }
    // A save dialog answered with `path`.
    static ExpectDialog<wxFileDialog> SaveAs(const std::string& path) {
        return ExpectDialog<wxFileDialog>([path](wxFileDialog* d) {
            gui_test::SetFileDialogPath(d, path);
            return static_cast<int>(wxID_OK);
        });
    }
    // Everything the connected window can save, each under a name of its own, and an SQL file
    // run.
    void SaveEverything(const std::string& tag) {
        if (doc_->m_bConnected != 1) return;
        frame_->SaveSettings();
        EXPECT_TRUE(frame_->SaveQueryList(dir_->File(tag + ".LST")));
        EXPECT_TRUE(frame_->WriteAllTableStructures(dir_->File(tag + ".TBL")));
        wxTEST_DIALOG(frame_->OnSaveConnection(), SaveAs(dir_->File(tag + ".CNN")));
        wxTEST_DIALOG(frame_->OnSaveLastQuery(), SaveAs(dir_->File(tag + "-last.LST")));
        const std::string batch = dir_->File(tag + "-batch.SQL");
        std::ofstream(batch, std::ios::binary)
            << "create table " << tag << "_t (a integer);\r\ninsert into " << tag
            << "_t values (1);\r\nselect a, 'x' from " << tag << "_t;\r\ndrop table " << tag
            << "_t;\r\n";
        frame_->RunSqlFile(batch);
        gui_test::Pump();
        Seen();
        EXPECT_NE(InfoText().find("query OK"), std::string::npos) << InfoText();
    }
    // The user ID and password prompt, answered with the role and the password.
    ExpectDialog<CUserPasswordDlg> AnswerUserPasswordPrompt() {
        return PressOk<CUserPasswordDlg>([this](CUserPasswordDlg& d) {
            d.ControlAs<wxTextCtrl>(CUserPasswordDlg::IDC_USER_ID)
                ->ChangeValue(wxString::FromUTF8(role_));
            d.ControlAs<wxTextCtrl>(CUserPasswordDlg::IDC_PASSWORD)->ChangeValue(kPassword);
        });
    }
    std::string PgUserPassword(CConnectDlg& d) {
        d.m_pUserIdEdit->ChangeValue(wxString::FromUTF8(role_));
        d.m_pPasswordEdit->ChangeValue(wxString::FromUTF8(kPassword));
        return role_;
    }
    // The password inside the data source itself, the fields left empty.
    void DataSourceOnly(CConnectDlg& d, const std::string& provider,
                        const std::string& dataSource) {
        d.m_pProviderList->SetStringSelection(wxString::FromUTF8(provider));
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(dataSource));
        d.m_pUserIdEdit->ChangeValue("");
        d.m_pPasswordEdit->ChangeValue("");
    }

    std::string role_;
    int roads_ = 0;
    ado::ConnectionPtr admin_;
    std::string shown_;
};

TEST_F(Secrets, NoHalfOfThePasswordIsFoundAnywhere) {
    const std::string tcp = Env("TARVOLENT_PG_TCP_CONNINFO");
    const std::string port = Env("TARVOLENT_PG_PORT");
    CapturedOutput output;

    // The Connect dialog with each provider.
    ConnectAndRun([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("PostgreSQL");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(tcp));
        PgUserPassword(d);
    });
    ConnectAndRun([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("ODBC");
        d.m_pDataSourceEdit->ChangeValue(
            wxString::FromUTF8("Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + port +
                               ";Database=tarvolent_test"));
        PgUserPassword(d);
    });
    ConnectAndRun([&](CConnectDlg& d) {
        d.m_pProviderList->SetStringSelection("SQLite");
        d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(dir_->File("secret.db")));
        PgUserPassword(d);
    });
    // The DSN tab.
    ConnectAndRun([&](CConnectDlg& d) {
        d.SelectTab(1);
        d.m_pDsnList->SetStringSelection(wxString::FromUTF8(Env("TARVOLENT_ODBC_PG_DSN")));
        PgUserPassword(d);
    });
    // The password inside the connection text itself, in each form a data source holds one:
    // a libpq conninfo, a URI, the client key's passphrase, a braced ODBC value.
    ConnectAndRun([&](CConnectDlg& d) {
        DataSourceOnly(d, "PostgreSQL",
                       tcp + " user=" + role_ + " password=" + ConninfoQuoted(kPassword));
    });
    ConnectAndRun([&](CConnectDlg& d) {
        DataSourceOnly(d, "PostgreSQL",
                       "postgresql://" + role_ + ":" + PercentEncoded(kPassword) +
                           "@127.0.0.1:" + port + "/tarvolent_test?sslmode=disable");
    });
    ConnectAndRun([&](CConnectDlg& d) {
        // Used only with a client key; the server takes the login from the fields.
        DataSourceOnly(d, "PostgreSQL", tcp + " sslpassword=" + ConninfoQuoted(kPassword));
        PgUserPassword(d);
    });
    ConnectAndRun([&](CConnectDlg& d) {
        DataSourceOnly(d, "ODBC",
                       "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + port +
                           ";Database=tarvolent_test;UID=" + role_ +
                           ";PWD=" + OdbcBraced(kPassword));
    });

    // A refused connect with the password: the error the window shows.
    wxTEST_DIALOG(
        SendCommand(resources::ID_NEW_CONNECTION), PressOk<CConnectDlg>([&](CConnectDlg& d) {
            d.m_pProviderList->SetStringSelection("PostgreSQL");
            d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(tcp + " dbname=no_such_database"));
            PgUserPassword(d);
        }));
    gui_test::Pump();
    Seen();

    // The prompt of a connection file: the file saved on the DSN road, reopened, the password
    // typed at the user ID and password prompt.
    const std::string connectionFile = dir_->File("road4.CNN");
    ASSERT_FALSE(test_support::ReadFile(connectionFile).empty());
    wxTEST_DIALOG(frame_->OpenConnectionFile(connectionFile, std::tm{}),
                  AnswerUserPasswordPrompt());
    gui_test::Pump();
    Seen();
    EXPECT_EQ(doc_->m_bConnected, 1) << InfoText();
    RunToFile();
    SaveEverything("prompt");

    // Quick DSN: the password in its dialog, the file saved, then the user ID and password
    // prompt of the connect after saving. The ";" and braces of the password stay inside its
    // value, so the connect goes through.
    const std::string quickFile = dir_->File("quick");
    wxTEST_DIALOG(SendCommand(resources::ID_QUICK_DSN), PressOk<CQuickDsnDlg>([&](CQuickDsnDlg& d) {
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_DSN)
                          ->ChangeValue(wxString::FromUTF8(Env("TARVOLENT_ODBC_PG_DSN")));
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_USER_NAME)
                          ->ChangeValue(wxString::FromUTF8(role_));
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)->ChangeValue(kPassword);
                      d.ControlAs<wxCheckBox>(CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE)->SetValue(true);
                  }),
                  ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                      gui_test::SetFileDialogPath(d, quickFile);
                      return static_cast<int>(wxID_OK);
                  }),
                  AnswerUserPasswordPrompt());
    gui_test::Pump();
    Seen();
    EXPECT_EQ(doc_->m_bConnected, 1) << InfoText();
    RunToFile();
    // Quick DSN once more, the prompt cancelled: its own password logs in.
    wxTEST_DIALOG(SendCommand(resources::ID_QUICK_DSN), PressOk<CQuickDsnDlg>([&](CQuickDsnDlg& d) {
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_DSN)
                          ->ChangeValue(wxString::FromUTF8(Env("TARVOLENT_ODBC_PG_DSN")));
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_USER_NAME)
                          ->ChangeValue(wxString::FromUTF8(role_));
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)->ChangeValue(kPassword);
                      d.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_EXTRA)
                          ->ChangeValue(wxString::FromUTF8("Servername=127.0.0.1;Port=" + port));
                      d.ControlAs<wxCheckBox>(CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE)->SetValue(true);
                  }),
                  SaveAs(dir_->File("quick2.CNN")), gui_test::PressCancel<CUserPasswordDlg>());
    gui_test::Pump();
    Seen();
    EXPECT_EQ(doc_->m_bConnected, 1) << InfoText();
    RunToFile();
    SaveEverything("afterquick");
    // The history saved through its own command: no list file yet, so it asks where, and maps
    // this connection to it.
    frame_->currentListFile = "NULL";
    wxTEST_DIALOG(frame_->SaveHistory(), SaveAs(dir_->File("history.LST")));

    SendCommand(resources::ID_DISCONNECT);
    gui_test::Pump();
    Seen();
    output.Restore();

    // Where the password might have gone.
    struct Place {
        std::string where;
        std::string content;
    };
    std::vector<Place> places;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_->path())) {
        if (entry.is_regular_file())
            places.push_back(
                {entry.path().string(), test_support::ReadFile(entry.path().string())});
    }
    const std::string out = test_support::ReadFile(output.Path(1));
    const std::string err = test_support::ReadFile(output.Path(2));
    places.push_back({"stdout", out});
    places.push_back({"stderr", err});
    places.push_back({"the window's texts", shown_});
    std::string environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment += *entry + std::string("\n");
    places.push_back({"the environment", environment});

    // What the scenario printed (failures of its steps among it), for the reader of the run.
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);

    ASSERT_TRUE(std::filesystem::exists(dir_->File("SQL.TXT")));
    ASSERT_TRUE(std::filesystem::exists(dir_->File("TARVOLENT.INI")));
    for (const char* saved :
         {"road1.LST", "road2.TBL", "road3.CNN", "road5.CNN", "road6.CNN", "road7.CNN", "road8.CNN",
          "prompt-last.LST", "afterquick.LST", "history.LST"})
        ASSERT_TRUE(std::filesystem::exists(dir_->File(saved))) << saved;
    ASSERT_TRUE(std::filesystem::exists(quickFile + ".CNN"));
    EXPECT_NE(shown_.find(role_), std::string::npos) << "the texts were not collected";
    // Each half as typed, and in the forms a connection text holds it: percent-encoded (a URI)
    // and with "}" doubled (a braced ODBC value).
    std::vector<std::string> needles;
    for (const auto& half : kHalves) {
        needles.push_back(half);
        needles.push_back(PercentEncoded(half));
        const std::string braced = OdbcBraced(half);
        needles.push_back(braced.substr(1, braced.size() - 2));
    }
    for (const auto& place : places) {
        for (const auto& needle : needles) {
            EXPECT_EQ(place.content.find(needle), std::string::npos)
                << "\"" << needle << "\" found in " << place.where;
        }
    }
}

}  // namespace
