// The window's saves into a program directory that is read-only, or full (a tmpfs filled to
// its last byte): each says so with its message and leaves no file behind. Mounting needs
// root, which CI has; elsewhere the cases skip.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <filesystem>
#include <functional>

#include "dialog_answers.h"
#include "gui_test_support.h"
#include "resources/command_table.h"
#include "support/directory_faults.h"

namespace {

using gui_test::ExpectDialog;

using test_support::DirectoryFault;

// One save command and what is expected of it. The fault is kept out of this struct, since every
// row is run with each fault and must show the same message both times.
struct SaveCase {
    const char* name;
    int command;
    const char* file;  // the name typed into the save dialog
    const char* message;
};

// Whether the message speaks of opening or of saving depends on the command, not on the fault. The
// texts are compared whole.
const SaveCase kSaves[] = {
    {"AllQueries", resources::ID_SAVE_ALL_QUERIES, "history.LST",
     "There was an error while saving the file !"},
    {"LastQuery", resources::ID_SAVE_LAST_QUERY, "last.LST",
     "There was an error while opening the file !"},
    {"Connection", resources::ID_SAVE_CONNECTION, "sales.CNN",
     "There was an error while opening the file !"},
    {"AllTableStructures", resources::ID_SAVE_ALL_TABLE_STRUCTURES, "tables.TBL",
     "There was an error while saving the file !"},
};

struct FaultCase {
    SaveCase save;
    DirectoryFault fault;
};

// Mounts a small tmpfs over the program directory, lets the window start on it, and breaks it only
// when the test calls Apply. The fault therefore hits the save under test and not the preparation.
class ProgramDirectoryFaultWindow : public gui_test::MainWindowTest,
                                    public ::testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            // The skip leaves SetUp before the base class has made anything, and TearDown still
            // runs afterwards. On CI a missing root is a failure instead, so that the cases cannot
            // drop out unnoticed.
            if (test_support::Env("CI").empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
            FAIL() << "CI runs as root, which these cases need";
        }
        MainWindowTest::SetUp();
    }
    // The program directory becomes a small tmpfs before the window reads anything from it.
    CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                          const std::string& help) override {
        std::string why;
        mounted_ = test_support::MountSmallTmpfs(dir, why);
        // An ASSERT cannot be used in a function that returns a value, so the failure is only
        // recorded here; each test stops on `mounted_` itself.
        EXPECT_TRUE(mounted_) << why;
        return MainWindowTest::MakeFrame(doc, dir, help);
    }
    void TearDown() override {
        // Unmounted first, while `dir_` still gives the path, because a directory cannot be
        // removed as long as something is mounted on it. The flag keeps this from running after a
        // skip or a failed mount.
        if (mounted_) test_support::Unmount(dir_->path().string());
        MainWindowTest::TearDown();
    }
    void Apply(DirectoryFault fault) { test_support::ApplyFault(dir_->path().string(), fault); }

    bool mounted_ = false;
};

TEST_P(ProgramDirectoryFaultWindow, TheSaveSaysItFailedAndLeavesNoFile) {
    // Without the mount the fault would be applied to an ordinary directory.
    ASSERT_TRUE(mounted_);
    // A session on a database outside the program directory, a table and a history.
    test_support::TempDir elsewhere;
    // The database lies outside the faulty directory, so the statements and the reading of the
    // tables keep working after the fault.
    Connect("Provider=SQLite;Data Source=" + elsewhere.File("data.db") + ";");
    RunOnConnection("create table orders (id integer, name varchar(30))");
    frame_->outputDevice = 1;
    ExecuteInEditor("select * from orders");
    gui_test::Pump();
    frame_->FillTableTree();

    // Comes last in the preparation: the history, the last query and the table tree must exist by
    // now, or the save commands would have nothing to write.
    Apply(GetParam().fault);
    const std::string path = dir_->File(GetParam().save.file);
    std::string shown;
    // The dialogs must come in this order, first the file dialog and then the message box. A save
    // that ends without a message fails the test.
    wxTEST_DIALOG(SendCommand(GetParam().save.command),
                  ExpectDialog<wxFileDialog>([&](wxFileDialog* d) {
                      gui_test::SetFileDialogPath(d, path);
                      return static_cast<int>(wxID_OK);
                  }),
                  ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                      shown = box->GetMessage().utf8_string();
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(shown, GetParam().save.message);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Looks at the whole directory and not just at `path`, so a temporary file under another name
    // is noticed too. Only the file named "filler" may be there.
    for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "filler") << "left behind: " << name;
    }
}

// SQL.TXT: the result file of the File presentation, written when a statement runs.
class ResultFileFaultWindow : public ProgramDirectoryFaultWindow {};

// Here a statement starts the write, so no file dialog is expected, only the message box. Of its
// parameter the test reads the fault alone.
TEST_P(ResultFileFaultWindow, ExecuteSaysWhereAndWhy) {
    ASSERT_TRUE(mounted_);
    test_support::TempDir elsewhere;
    Connect("Provider=SQLite;Data Source=" + elsewhere.File("data.db") + ";");
    Apply(GetParam().fault);
    frame_->outputDevice = 3;
    frame_->autoShowText = 0;
    std::string shown;
    wxTEST_DIALOG(ExecuteInEditor("select 1, 'x'"),
                  ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                      shown = box->GetMessage().utf8_string();
                      return static_cast<int>(wxID_OK);
                  }));
    // The text depends on the fault and on the directory's path, so it is checked by a helper and
    // not against a fixed string.
    test_support::ExpectNamesWhereAndWhy(shown, dir_->File("SQL.TXT"), dir_->path().string(),
                                         GetParam().fault);
    EXPECT_FALSE(std::filesystem::exists(dir_->File("SQL.TXT")));
}

// Pairs each save with both faults: the four rows of kSaves give eight cases.
std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    for (const SaveCase& save : kSaves) {
        cases.push_back({save, DirectoryFault::ReadOnly});
        cases.push_back({save, DirectoryFault::Full});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Saves, ProgramDirectoryFaultWindow, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             // The save's name and the fault's name together keep the case names
                             // unique, which gtest requires within a suite.
                             return std::string(info.param.save.name) +
                                    test_support::FaultName(info.param.fault);
                         });

// Command 0 and the empty message only fill the struct, since ExecuteSaysWhereAndWhy does not use
// them. The fault alone tells the two cases apart, so it also serves as their name.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, ResultFileFaultWindow,
    ::testing::Values(FaultCase{{"SqlTxt", 0, "SQL.TXT", ""}, DirectoryFault::ReadOnly},
                      FaultCase{{"SqlTxt", 0, "SQL.TXT", ""}, DirectoryFault::Full}),
    [](const auto& info) { return std::string(test_support::FaultName(info.param.fault)); });

}  // namespace
