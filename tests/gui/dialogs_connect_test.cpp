// The three connect dialogs in a real wxApp under Xvfb; modal runs answered through the modal
// dialog hook.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dialog_answers.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/gui_connect_prompts.h"
#include "dialogs/quick_dsn_dlg.h"
#include "dialogs/user_password_dlg.h"
#include "gui_test_support.h"
#include "platform/path_helpers.h"
#include "session/brindlex_doc.h"
#include "session/connect_workflow.h"
#include "support/test_support.h"

namespace {

using gui_test::Click;
using gui_test::ExpectDialog;
using gui_test::PressCancel;
using gui_test::PressOk;
using gui_test::SetFileDialogPath;

// As the user's pick in a drop-down list does.
void Choose(wxChoice* list) {
    // Setting a wxChoice's selection from code sends no event, so the handler is called here with
    // a hand-made one. ProcessEvent runs it before returning, so a test can check the result on
    // its next line. The list's selection must be set before this call.
    wxCommandEvent event(wxEVT_CHOICE, list->GetId());
    event.SetEventObject(list);
    // The event carries the chosen index as a native one does, for a handler that reads it from
    // the event and not from the list.
    event.SetInt(list->GetSelection());
    list->GetEventHandler()->ProcessEvent(event);
}

// The entries in list order, as UTF-8, so a comparison with the result checks the sorting as well
// as the contents.
std::vector<std::string> Strings(const wxChoice* list) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).utf8_string());
    return out;
}

// The given user DSNs beside the machine's system DSNs (the test servers' when they run). The
// driver manager keeps the system configuration's place for the whole process, so only the
// user file is swapped; the test servers' user file comes back afterwards.
class OdbcConfig {
  public:
    // The old ODBCINI value is kept in the initialiser list, before the body changes the variable.
    // The body then reads the DSN list twice over in effect: once with an empty user file to learn
    // the system DSNs, and later, through the dialog, with the given ones.
    explicit OdbcConfig(const std::string& dsns) : oldIni_(test_support::Env("ODBCINI")) {
        // The user file has to be empty while the list is read below; a user DSN in it would be
        // counted as a system one and then expected twice.
        Write("");
        ::setenv("ODBCINI", dir_.File("odbc.ini").c_str(), 1);
        std::vector<DsnEntry> system;
        // When the list cannot be read, system_ stays empty and Expected gives the user DSNs
        // alone.
        if (FillDsnList(system))
            for (const auto& entry : system) system_.push_back(entry.name);
        // Replaces the empty file. ODBCINI already points at this path, so it need not be set
        // again.
        Write(dsns);
    }
    // The body runs before the members are destroyed, so ODBCINI no longer names a file in dir_
    // when dir_ goes.
    ~OdbcConfig() {
        // An empty saved value is taken as "was not set", and the variable is removed instead of
        // being set to an empty string.
        if (oldIni_.empty()) {
            ::unsetenv("ODBCINI");
        } else {
            ::setenv("ODBCINI", oldIni_.c_str(), 1);
        }
    }
    // Opening the stream truncates the file, so each call replaces all the DSNs. The temporary
    // stream is closed at the end of the statement, which puts the text in the file before the
    // next line of a test reads it.
    void Write(const std::string& dsns) { std::ofstream(dir_.File("odbc.ini")) << dsns; }
    // What the DSN list shows with `user` as the user DSNs.
    std::vector<std::string> Expected(const std::vector<std::string>& user) const {
        // User and system names are merged and then sorted together, so the tests hold on a
        // machine with system DSNs of its own. A name that is in both sets appears twice. The
        // second field stays empty because only the names are returned.
        std::vector<DsnEntry> all;
        for (const auto& name : user) all.push_back({name, ""});
        for (const auto& name : system_) all.push_back({name, ""});
        SortListEntries(all);
        std::vector<std::string> names;
        for (const auto& entry : all) names.push_back(entry.name);
        return names;
    }
    // Lets a test claim that the list is empty only where the machine adds nothing to it.
    bool NoSystemDsns() const { return system_.empty(); }

  private:
    std::string oldIni_;
    std::vector<std::string> system_;
    test_support::TempDir dir_;
};

// The entries stand in the reverse of their sorted order, so a list shown in file order would fail
// the comparison with Alpha, zeta.
const char kTwoDsns[] =
    "[zeta]\nDriver=SQLite3\nDescription=z\n[Alpha]\nDriver=SQLite3\nDescription=a\n";

TEST(ConnectDialog, OpensOnDataSourcesWithTheFirstProviderSelected) {
    // Must come before the dialog: the constructor reads the DSN list, and would otherwise see the
    // DSNs of whoever runs the tests.
    OdbcConfig odbc(kTwoDsns);
    CConnectDlg dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "Connect to...");
    EXPECT_EQ(dialog.m_pTab->GetPageCount(), 2u);
    EXPECT_EQ(dialog.m_pTab->GetPageText(0), "Data sources");
    EXPECT_EQ(dialog.m_pTab->GetPageText(1), "DSN");
    EXPECT_EQ(dialog.m_pTab->GetSelection(), 0);
    EXPECT_EQ(Strings(dialog.m_pProviderList),
              (std::vector<std::string>{"ODBC", "PostgreSQL", "SQLite"}));
    EXPECT_EQ(dialog.m_pProviderList->GetSelection(), 0);
    EXPECT_EQ(dialog.m_pDataSourceEdit->GetValue(), "");
    EXPECT_EQ(dialog.m_pDataSourceLabel->GetLabel(), "Data source : ");
    // The controls of both tabs exist from the start; the tab decides which of them are shown.
    // That is why the hidden list can be read further down.
    EXPECT_FALSE(dialog.m_pDsnList->IsShown());
    EXPECT_TRUE(dialog.m_pDataSourceEdit->IsShown());
    EXPECT_TRUE(dialog.m_pBrowseButton->IsShown());
    EXPECT_TRUE(dialog.m_pPasswordEdit->HasFlag(wxTE_PASSWORD));
    // The DSN list is filled at creation already, sorted, first entry selected.
    EXPECT_EQ(Strings(dialog.m_pDsnList), odbc.Expected({"Alpha", "zeta"}));
    EXPECT_EQ(dialog.m_pDsnList->GetSelection(), 0);
    // Extra Information describes the selected provider.
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)
                  ->GetLabel()
                  .utf8_string()
                  .find("ODBC data source"),
              0u);
    // Written as numbers and not through the class's constants, so that moving one of these
    // controls to a new number fails here. The missing id is printed.
    for (int id : {1009, 1010, 1011, 1012, 1013, 1017, 1018, 1019, 1020, 1023, 1, 2, 32782})
        EXPECT_NE(dialog.Control(id), nullptr) << id;
}

TEST(ConnectDialog, DsnTabIsRefilledAtEverySwitchAndProviderChoiceSurvivesIt) {
    OdbcConfig odbc(kTwoDsns);
    CConnectDlg dialog;
    dialog.InitDialog();
    dialog.m_pProviderList->SetSelection(2);  // SQLite
    dialog.m_pDataSourceEdit->ChangeValue("/tmp/typed.db");

    // The file changes while the dialog is open. Beta can appear in the list only if the switch to
    // the tab reads the DSNs again.
    odbc.Write(std::string(kTwoDsns) + "[Beta]\nDriver=SQLite3\n");
    dialog.SelectTab(1);
    EXPECT_EQ(dialog.m_nActiveTab, 1);
    EXPECT_EQ(Strings(dialog.m_pDsnList), odbc.Expected({"Alpha", "Beta", "zeta"}));
    // These two are asserted, not just expected, because the driver text checked below belongs to
    // the selected entry, which has to be Alpha.
    ASSERT_EQ(dialog.m_pDsnList->GetSelection(), 0);
    ASSERT_EQ(dialog.m_pDsnList->GetString(0), "Alpha");
    EXPECT_TRUE(dialog.m_pDsnList->IsShown());
    EXPECT_FALSE(dialog.m_pProviderList->IsShown());
    EXPECT_FALSE(dialog.m_pDataSourceEdit->IsShown());
    EXPECT_FALSE(dialog.m_pBrowseButton->IsShown());
    EXPECT_EQ(dialog.m_pDataSourceLabel->GetLabel(), "DSN : ");
    // The driver of the selected DSN.
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)->GetLabel(), "SQLite3");

    // The tab that is active at the transfer decides the kind of the description. The DSN list
    // still has entries, yet dsnName comes back empty because the provider tab is in front.
    dialog.SelectTab(0);
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    ConnectionDescription description = dialog.Description();
    EXPECT_EQ(description.kind, ConnectionKind::Provider);
    EXPECT_EQ(description.providerName, "SQLite");
    EXPECT_EQ(description.dsnName, "");
    EXPECT_EQ(description.dataSource, "/tmp/typed.db");
}

TEST(ConnectDialog, DsnTabWithNoDsnSelectedHandsBackAnEmptyName) {
    OdbcConfig odbc("");
    CConnectDlg dialog;
    dialog.InitDialog();
    dialog.SelectTab(1);
    // With an empty user file the list can still hold the machine's system DSNs, so its length is
    // known only when there are none.
    if (odbc.NoSystemDsns()) {
        EXPECT_EQ(dialog.m_pDsnList->GetCount(), 0u);
    }
    // Switching to the tab may have selected a system DSN, so the selection is cleared by hand to
    // reach the same state on every machine.
    dialog.m_pDsnList->SetSelection(wxNOT_FOUND);
    dialog.m_pUserIdEdit->ChangeValue("scott");
    dialog.m_pPasswordEdit->ChangeValue("tiger");
    // The transfer succeeds without a DSN: the dialog does not refuse it. The session reports the
    // missing name afterwards, as SessionConnectsThroughTheRealDialogs below checks.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    ConnectionDescription description = dialog.Description();
    EXPECT_EQ(description.kind, ConnectionKind::Dsn);
    EXPECT_EQ(description.dsnName, "");
    EXPECT_EQ(description.providerName, "");
    EXPECT_EQ(description.userId, "scott");
    EXPECT_EQ(description.password.View(), "tiger");
}

TEST(ConnectDialog, ProviderListKeepsOnlyDataProviders) {
    OdbcConfig odbc("");
    // Rows passed in place of the built-in ones. The last number is the row's type: the two rows
    // with 1 are kept and "Enum" with 2 is dropped. The sorting ignores case, since "abc" comes
    // before "Zed" although "Z" has the lower character code.
    CConnectDlg dialog(nullptr, [] {
        return std::vector<ado::ProviderInfo>{{"Zed", "z", 1}, {"Enum", "e", 2}, {"abc", "a", 1}};
    });
    dialog.InitDialog();
    EXPECT_EQ(Strings(dialog.m_pProviderList), (std::vector<std::string>{"abc", "Zed"}));
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)->GetLabel(), "a");
    // Picking another provider describes it.
    dialog.m_pProviderList->SetSelection(1);
    Choose(dialog.m_pProviderList);
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)->GetLabel(), "z");
}

TEST(ConnectDialog, PickingADsnShowsItsDriver) {
    OdbcConfig odbc("[one]\nDriver=SQLite3\n[two]\nDriver=PostgreSQL Unicode\n");
    CConnectDlg dialog;
    dialog.InitDialog();
    dialog.SelectTab(1);
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)->GetLabel(), "SQLite3");
    // Selected by name, because system DSNs can shift the positions. Choose must follow, since the
    // selection alone does not run the handler that updates the driver text.
    ASSERT_TRUE(dialog.m_pDsnList->SetStringSelection("two"));
    Choose(dialog.m_pDsnList);
    EXPECT_EQ(dialog.Control(CConnectDlg::IDC_EXTRA_INFO)->GetLabel(), "PostgreSQL Unicode");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.Description().dsnName, "two");
    // The index is looked up instead of written out, as it depends on how many system DSNs sort
    // before "two".
    EXPECT_EQ(dialog.m_nDsnListIndex, dialog.m_pDsnList->FindString("two"));
}

TEST(ConnectDialog, BrowseSetsTheDataSourceOnly) {
    OdbcConfig odbc(kTwoDsns);
    test_support::TempDir dir;
    std::string file = dir.File("chosen.db");
    std::ofstream(file) << "";
    CConnectDlg dialog;
    dialog.InitDialog();
    // A provider other than the first and a user id are set beforehand, so that a browse which
    // resets other fields shows up in the checks below.
    dialog.m_pProviderList->SetSelection(1);
    dialog.m_pUserIdEdit->ChangeValue("me");
    // wxTEST_DIALOG runs the click and answers the modal dialog it opens; the test fails if no
    // file dialog comes. The answer sets the path first and then returns wxID_OK as the result of
    // the modal run.
    wxTEST_DIALOG(Click(dialog.m_pBrowseButton), ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                      EXPECT_EQ(d->GetWildcard(), wxFileSelectorDefaultWildcardStr);
                      SetFileDialogPath(d, file);
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(dialog.m_pDataSourceEdit->GetValue().utf8_string(), file);
    EXPECT_EQ(dialog.m_pProviderList->GetSelection(), 1);
    EXPECT_EQ(dialog.m_pUserIdEdit->GetValue(), "me");

    // Cancelling the file dialog changes nothing.
    wxTEST_DIALOG(Click(dialog.m_pBrowseButton), ExpectDialog<wxFileDialog>([](wxFileDialog*) {
                      return static_cast<int>(wxID_CANCEL);
                  }));
    EXPECT_EQ(dialog.m_pDataSourceEdit->GetValue().utf8_string(), file);
}

TEST(ConnectDialog, DataSourceOver255CharactersKeepsTheDialogOpen) {
    OdbcConfig odbc("");
    CConnectDlg dialog;
    dialog.InitDialog();
    // What the browse button, typing or a paste can put there.
    dialog.m_pDataSourceEdit->ChangeValue(wxString('x', 256));
    // Starts as true so that the false checked below can come only from the transfer.
    bool accepted = true;
    wxTEST_DIALOG(accepted = dialog.TransferDataFromWindow(),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase* box) {
                      EXPECT_NE(box->GetMessage().Find("255"), wxNOT_FOUND);
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_FALSE(accepted);
    // 255 characters of several bytes each are within the limit.
    wxString wide;
    // U+00E9 takes two bytes in UTF-8, so this text has 255 characters but 510 bytes. A limit
    // counted in bytes would refuse it.
    for (int i = 0; i < 255; ++i) wide += wxUniChar(0x00E9);
    dialog.m_pDataSourceEdit->ChangeValue(wide);
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    // The stored string is UTF-8 and is kept whole: 255 characters times two bytes is 510.
    EXPECT_EQ(dialog.m_strDataSource.size(), 510u);
}

TEST(ConnectDialog, HelpOpensTopicOne) {
    OdbcConfig odbc("");
    std::vector<int> topics;
    // The built-in rows are passed just to reach the third parameter, the help callback, which
    // here records the topic instead of opening a book.
    CConnectDlg dialog(nullptr, BuiltInProviderRows, [&](int topic) { topics.push_back(topic); });
    dialog.InitDialog();
    Click(dialog.Control(CConnectDlg::ID_HELP_BUTTON));
    EXPECT_EQ(topics, std::vector<int>{1});
}

// Pictures of the dialogs on screen, for a person to look at.
TEST(ConnectDialog, ScreenshotsOfBothTabs) {
    OdbcConfig odbc(kTwoDsns);
    CConnectDlg dialog;
    dialog.InitDialog();
    // Show and not ShowModal, so the test goes on while the dialog is on screen. Each dialog is
    // hidden again before the next one is shown.
    dialog.Show();
    EXPECT_FALSE(gui_test::WriteScreenshot("connect_dialog_data_sources.png").empty());
    dialog.SelectTab(1);
    EXPECT_FALSE(gui_test::WriteScreenshot("connect_dialog_dsn.png").empty());
    dialog.Hide();
    CUserPasswordDlg prompt;
    prompt.Show();
    EXPECT_FALSE(gui_test::WriteScreenshot("user_password_dialog.png").empty());
    prompt.Hide();
    CQuickDsnDlg quick;
    quick.Show();
    EXPECT_FALSE(gui_test::WriteScreenshot("quick_dsn_dialog.png").empty());
    quick.Hide();
}

TEST(UserPasswordDialog, EmptyMaskedFieldsAndTheTextsAsTyped) {
    CUserPasswordDlg dialog;
    dialog.InitDialog();
    auto* user = dialog.ControlAs<wxTextCtrl>(CUserPasswordDlg::IDC_USER_ID);
    auto* password = dialog.ControlAs<wxTextCtrl>(CUserPasswordDlg::IDC_PASSWORD);
    // Asserted because the lines below use both pointers; a missing control has to end the test
    // here.
    ASSERT_TRUE(user && password);
    EXPECT_EQ(dialog.GetTitle(), "User ID and Password");
    EXPECT_EQ(user->GetValue(), "");
    EXPECT_EQ(password->GetValue(), "");
    EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
    EXPECT_FALSE(user->HasFlag(wxTE_PASSWORD));
    user->ChangeValue("scott");
    // A semicolon and a percent sign have meanings in connection strings and escapes. The dialog
    // has to hand them back exactly as typed.
    password->ChangeValue("ti;ger%");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strUserId, "scott");
    EXPECT_EQ(dialog.m_strPassword.View(), "ti;ger%");
}

TEST(UserPasswordDialog, FocusStartsInUserId) {
    CUserPasswordDlg dialog;
    dialog.Show();
    // Focus arrives through window events after Show, so the events are pumped until it is there
    // instead of being checked at once.
    EXPECT_TRUE(gui_test::PumpUntil(
        [&] { return wxWindow::FindFocus() == dialog.Control(CUserPasswordDlg::IDC_USER_ID); }));
    dialog.Hide();
}

TEST(QuickDsnDialog, BuildsTheStringAtOk) {
    std::vector<int> topics;
    CQuickDsnDlg dialog(nullptr, [&](int topic) { topics.push_back(topic); });
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "Create a Quick DSN");
    EXPECT_FALSE(dialog.ControlAs<wxCheckBox>(CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE)->GetValue());
    EXPECT_TRUE(dialog.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)->HasFlag(wxTE_PASSWORD));
    dialog.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_DSN)->ChangeValue("Sales");
    dialog.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_USER_NAME)->ChangeValue("scott");
    dialog.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_PASSWORD)->ChangeValue("tiger");
    dialog.ControlAs<wxTextCtrl>(CQuickDsnDlg::IDC_EXTRA)->ChangeValue("ReadOnly=1");
    dialog.ControlAs<wxCheckBox>(CQuickDsnDlg::IDC_CONNECT_AFTER_SAVE)->SetValue(true);
    // The transfer builds the string from the fields: "Sales", "scott" and "ReadOnly=1" become
    // DSN=, UID= and then the extra text as typed, joined by semicolons. It has to run before
    // Answer is read.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    QuickDsnAnswer answer = dialog.Answer();
    // The password goes to the open beside the string, never into it.
    EXPECT_EQ(dialog.connectionString, "DSN=Sales;UID=scott;ReadOnly=1");
    EXPECT_EQ(answer.password.View(), "tiger");
    EXPECT_EQ(answer.connectAfterSave, 1);
    Click(dialog.Control(CQuickDsnDlg::ID_HELP_BUTTON));
    EXPECT_EQ(topics, std::vector<int>{7});
}

TEST(QuickDsnDialog, FocusStartsInTheDataSourceName) {
    CQuickDsnDlg dialog;
    dialog.Show();
    EXPECT_TRUE(gui_test::PumpUntil(
        [&] { return wxWindow::FindFocus() == dialog.Control(CQuickDsnDlg::IDC_DSN); }));
    dialog.Hide();
}

// The prompts as the session meets them: real dialogs answered by the hook.
TEST(GuiPrompts, SessionConnectsThroughTheRealDialogs) {
    OdbcConfig odbc("");
    test_support::TempDir dir;
    std::string file = dir.File("gui.db");
    CBrindlexDoc doc;
    GuiConnectPrompts prompts;
    doc.SetPrompts(&prompts);

    int result = 0;
    // PressOk initialises the dialog before it calls this lambda, so the values set here are not
    // overwritten by the initialisation. Connect returns 1 when the session is open and 0
    // otherwise.
    wxTEST_DIALOG(result = doc.Connect(), PressOk<CConnectDlg>([&](CConnectDlg& d) {
                      d.m_pProviderList->SetStringSelection("SQLite");
                      d.m_pDataSourceEdit->ChangeValue(wxString::FromUTF8(file));
                  }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(doc.m_strConnection, "Provider=SQLite;Data Source=" + file + ";");

    // Cancel in the dialog: the old connection is gone all the same.
    wxTEST_DIALOG(result = doc.Connect(), PressCancel<CConnectDlg>());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(doc.m_bConnected, 0);

    // No DSN on the DSN tab: exactly one message box, then nothing.
    wxTEST_DIALOG(result = doc.Connect(), PressOk<CConnectDlg>([](CConnectDlg& d) {
                      // The tab is switched first, because the switch refills the list and selects
                      // its first entry; clearing the selection before it would have no effect.
                      d.SelectTab(1);
                      d.m_pDsnList->SetSelection(wxNOT_FOUND);
                  }),
                  ExpectDialog<wxMessageDialogBase>([](wxMessageDialogBase* box) {
                      EXPECT_EQ(box->GetMessage(), "You must specify a Data Source !");
                      EXPECT_EQ(box->GetTitle(), "Error");
                      EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_INFORMATION);
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(result, 0);

    // ConnectTo: the prompt, cancelled and confirmed.
    std::string connection = "Provider=SQLite;Data Source=" + file + ";";
    // Cancelling this prompt does not cancel the connection: ConnectTo goes on without a user id
    // and password and still returns 1. Cancelling the Connect dialog above gave 0.
    wxTEST_DIALOG(result = doc.ConnectTo(connection), PressCancel<CUserPasswordDlg>());
    EXPECT_EQ(result, 1);
    wxTEST_DIALOG(result = doc.ConnectTo(connection),
                  PressOk<CUserPasswordDlg>([](CUserPasswordDlg& d) {
                      d.ControlAs<wxTextCtrl>(CUserPasswordDlg::IDC_USER_ID)->ChangeValue("u");
                  }));
    EXPECT_EQ(result, 1);
    // The data source is the bare path, taken out of the connection string without the "Data
    // Source=" key or the closing semicolon.
    EXPECT_EQ(doc.m_strDataSource, file);
}

TEST(GuiPrompts, QuickDsnSaveDialogTakesFilterNameAndExtension) {
    test_support::TempDir dir;
    GuiConnectPrompts prompts;
    std::string path;
    bool chosen = false;
    // The return value tells whether a file was chosen; the path itself comes back through the
    // last argument.
    wxTEST_DIALOG(chosen = prompts.AskSavePath(kConnectionFileFilter, kConnectionFileExtension,
                                               kQuickDsnDefaultName, path),
                  ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                      EXPECT_EQ(d->GetWildcard(),
                                "Connection Files (*.cnn)|*.cnn|All Files (*.*)|*.*");
                      EXPECT_EQ(d->GetFilename(), "new query");
                      // The question about replacing a file is asked after the extension is
                      // added, so the toolkit's own, which sees the bare name, stays off.
                      EXPECT_FALSE(d->HasFlag(wxFD_OVERWRITE_PROMPT));
                      // The name is given without an extension, so "mine" has to come back as
                      // "mine.CNN".
                      SetFileDialogPath(d, dir.File("mine"));
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, dir.File("mine.CNN"));
}

TEST(GuiPrompts, SaveAsAsksBeforeReplacingTheFileWithTheDefaultExtension) {
    test_support::TempDir dir;
    // The file has the name that "new query" gets once the default extension is added. The bare
    // name does not exist, so a check made before adding the extension would find nothing to ask
    // about.
    std::ofstream(dir.File("new query.CNN")) << "DSN=Sales";
    GuiConnectPrompts prompts;
    auto typed = [&](const std::string& name) {
        // The name is captured by value because the lambda lives on in the returned object after
        // this function's argument may be gone. The directory can be captured by reference, as it
        // lasts for the whole test.
        return ExpectDialog<wxFileDialog>([&, name](wxFileDialog* d) {
            SetFileDialogPath(d, dir.File(name));
            return static_cast<int>(wxID_OK);
        });
    };
    auto answer = [](int id) {
        // The id is copied for the same reason: it is a parameter, and the answer is used after
        // the function has returned.
        return ExpectDialog<wxMessageDialogBase>([id](wxMessageDialogBase* d) {
            // The question names the file with its added extension and without its folder.
            EXPECT_EQ(d->GetMessage(), "new query.CNN already exists.\nDo you want to replace it?");
            return id;
        });
    };
    std::string path;
    bool chosen = false;
    // No: the dialog comes again, and another name is taken without a question.
    wxTEST_DIALOG(chosen = prompts.AskSavePath(kConnectionFileFilter, kConnectionFileExtension,
                                               kQuickDsnDefaultName, path),
                  typed("new query"), answer(wxID_NO), typed("other"));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, dir.File("other.CNN"));
    // Yes: the existing file is the one chosen.
    wxTEST_DIALOG(chosen = prompts.AskSavePath(kConnectionFileFilter, kConnectionFileExtension,
                                               kQuickDsnDefaultName, path),
                  typed("new query"), answer(wxID_YES));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, dir.File("new query.CNN"));
    // Choosing a file to replace does not touch it: AskSavePath returns the path, and the old
    // contents are still there for the caller to overwrite.
    EXPECT_EQ(test_support::ReadFile(dir.File("new query.CNN")), "DSN=Sales");
}

}  // namespace
