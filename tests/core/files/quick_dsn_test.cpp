// Quick DSN: its connection string, the connection file's bytes and the command's steps.
#include "files/quick_dsn.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "ado/connection_string.h"
#include "ado/providers/odbc_connect.h"
#include "core/session/scripted_prompts.h"
#include "session/connect_workflow.h"
#include "support/test_support.h"

using connect_test::FixedTime;
using connect_test::RecordingFrame;
using connect_test::ScriptedPrompts;

namespace {

// Checks Quick DSN first as text, then as a command. The table test turns a dialog answer into the
// session's string, the driver's string and the file's text, and parses the driver's string back.
// The fixture tests queue answers and save paths in the scripted prompts, call OnQuickDsn, then
// compare the file on disk, the prompt log and the frame events. The queues must be filled before
// the call, and the log keeps growing over several calls until a test clears it.
QuickDsnAnswer Answer(const std::string& dsn, const std::string& user, const std::string& password,
                      const std::string& extra, int connectAfterSave = 0) {
    QuickDsnAnswer answer{dsn, user, platform::SecretText(password), extra, connectAfterSave, ""};
    // Built from the fields set just above, so it comes last. The password stays out of it: Sales,
    // scott and tiger give DSN=Sales;UID=scott.
    answer.connectionString = QuickDsnConnectionString(answer);
    return answer;
}

// The string handed to the driver manager: the session's string with the password added by
// the open.
std::string DriverString(const QuickDsnAnswer& answer) {
    // The password travels as its own argument; an empty one adds no PWD key, as the "all empty"
    // row shows.
    return ado::detail::OdbcConnectionString(QuickDsnConnectionString(answer), "",
                                             std::string(answer.password.View()));
}

TEST(QuickDsnText, StringAndFileOfTheFields) {
    struct Case {
        const char* name;
        QuickDsnAnswer answer;
        const char* connection;  // what the session keeps
        const char* driver;      // what the driver manager gets
        // Equal to connection unless the extra text holds a password: of Password=other;X=1 the
        // file keeps just X=1.
        const char* file;
    };
    // In the last row the ";" in ab;c}d{ calls for braces; the "}" is doubled and the "{" stays
    // single, which gives {ab;c}}d{}.
    const Case cases[] = {
        {"plain", Answer("Sales", "scott", "tiger", ""), "DSN=Sales;UID=scott",
         "DSN=Sales;UID=scott;PWD=tiger", "DSN=Sales;UID=scott"},
        {"extra", Answer("Sales", "scott", "tiger", "Port=5432;ReadOnly=1"),
         "DSN=Sales;UID=scott;Port=5432;ReadOnly=1",
         "DSN=Sales;UID=scott;Port=5432;ReadOnly=1;PWD=tiger",
         "DSN=Sales;UID=scott;Port=5432;ReadOnly=1"},
        {"all empty", Answer("", "", "", ""), "DSN=;UID=", "DSN=;UID=", "DSN=;UID="},
        // The ODBC rules: a value holding ";", a brace or a blank at an end is braced, "}"
        // doubled, so that it stays the one value typed.
        {"separators typed", Answer("Sa;les", "sc=ott", "", "A=1"), "DSN={Sa;les};UID=sc=ott;A=1",
         "DSN={Sa;les};UID=sc=ott;A=1", "DSN={Sa;les};UID=sc=ott;A=1"},
        {"path with a separator", Answer("/data/a;b.db", " u ", "", ""),
         "DSN={/data/a;b.db};UID={ u }", "DSN={/data/a;b.db};UID={ u }",
         "DSN={/data/a;b.db};UID={ u }"},
        {"password in extra", Answer("Sales", "u", "p", "Password=other;X=1"),
         "DSN=Sales;UID=u;Password=other;X=1", "DSN=Sales;UID=u;Password=other;X=1;PWD=p",
         "DSN=Sales;UID=u;X=1"},
        {"password with separator and braces", Answer("Sales", "u", "ab;c}d{", ""),
         "DSN=Sales;UID=u", "DSN=Sales;UID=u;PWD={ab;c}}d{}", "DSN=Sales;UID=u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickDsnConnectionString(c.answer), c.connection);
        EXPECT_EQ(DriverString(c.answer), c.driver);
        EXPECT_EQ(QuickDsnFileText(c.answer), c.file);
        // What was typed comes back from the parser unchanged.
        const auto pairs = ado::ConnectionString::Parse(DriverString(c.answer));
        EXPECT_EQ(pairs.Get("DSN"), c.answer.dataSourceName);
        EXPECT_EQ(pairs.Get("UID"), c.answer.userName);
        // An empty password leaves no PWD key to look up. For "password in extra" this must find
        // p, not the "other" typed under Password.
        if (!c.answer.password.empty()) {
            EXPECT_EQ(pairs.Get("PWD"), c.answer.password.View());
        }
    }
}

class QuickDsnCommand : public ::testing::Test {
  protected:
    QuickDsnCommand()
        : prompts(&doc), workflow(doc, frame, prompts, [] { return FixedTime(13, 5, 9); }) {
        doc.SetPrompts(&prompts);
    }
    test_support::TempDir dir;
    // Members are built in the order written here, so doc must stay above prompts, and workflow
    // below everything its constructor receives. The constructor's body hands prompts to doc
    // because prompts does not exist yet when doc is built.
    CBrindlexDoc doc;
    ScriptedPrompts prompts;
    RecordingFrame frame;
    ConnectWorkflow workflow;
};

TEST_F(QuickDsnCommand, WritesFileWithoutPasswordAndStopsWhenNotTicked) {
    prompts.quickDsnAnswers = {Answer("Sales", "scott", "tiger", "")};
    // The chosen path has no extension; the command adds one, so the file is found as sales.CNN.
    prompts.savePaths = {dir.File("sales")};
    workflow.OnQuickDsn();
    EXPECT_EQ(test_support::ReadFile(dir.File("sales.CNN")), "DSN=Sales;UID=scott");
    EXPECT_EQ(prompts.lastFilter, "Connection Files (*.cnn)|*.cnn|All Files (*.*)|*.*||");
    EXPECT_EQ(prompts.lastExtension, "CNN");
    EXPECT_EQ(prompts.lastDefaultName, "new query");
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"quick-dsn-dialog", "save-dialog"}));
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(QuickDsnCommand, ReplacesAnExistingFileWhole) {
    std::string path = dir.File("old.cnn");
    { ASSERT_TRUE(WriteConnectionFileText(path, std::string(500, 'z'))); }
    prompts.quickDsnAnswers = {Answer("S", "", "", "")};
    prompts.savePaths = {path};
    workflow.OnQuickDsn();
    // The old file held 500 bytes and the new text has 10, so a write over the old bytes without
    // truncation would leave z's here.
    EXPECT_EQ(test_support::ReadFile(path), "DSN=S;UID=");
}

// A write that fails on its way (here a file size limit, which stops root as a full disk
// does) shows the message, connects nothing and leaves the old file whole, with nothing beside.
TEST_F(QuickDsnCommand, AFailingWriteLeavesTheOldFileWhole) {
    const std::string path = dir.File("old.cnn");
    const std::string old = "DSN=Old;UID=kept";
    ASSERT_TRUE(WriteConnectionFileText(path, old));
    // The extra text of 20000 characters takes the file past the 4096 bytes allowed below.
    // Connecting is ticked, so the empty event list at the end shows that the failed write stopped
    // it.
    prompts.quickDsnAnswers = {Answer("Sales", "u", "p", "X=" + std::string(20000, 'x'), 1)};
    prompts.savePaths = {path};
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // without privileges.
    small.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    workflow.OnQuickDsn();
    // Restored before the checks, so that the later tests in this process do not inherit the
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(prompts.log, (std::vector<std::string>{
                               "quick-dsn-dialog", "save-dialog",
                               "message:There was an error while opening the file !|Tarvolent"}));
    EXPECT_EQ(test_support::ReadFile(path), old);
    // One entry is old.cnn itself; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(QuickDsnCommand, CancelAnywhereWritesAndConnectsNothing) {
    prompts.quickDsnAnswers = {std::nullopt};
    workflow.OnQuickDsn();
    prompts.quickDsnAnswers = {Answer("Sales", "u", "p", "", 1)};
    prompts.savePaths = {std::nullopt};
    workflow.OnQuickDsn();
    // The log covers both runs: the first ends at the cancelled dialog, the second reaches the
    // save dialog and ends there although connecting was ticked.
    EXPECT_EQ(prompts.log,
              (std::vector<std::string>{"quick-dsn-dialog", "quick-dsn-dialog", "save-dialog"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(QuickDsnCommand, UnwritableFileShowsMessageAndDoesNotConnect) {
    // A directory holding the chosen name cannot be replaced by a file; the other path fails
    // because its folder does not exist.
    std::filesystem::create_directory(dir.File("sub.cnn"));
    for (std::string path : {dir.File("missing/x.cnn"), dir.File("sub.cnn")}) {
        prompts.log.clear();
        prompts.quickDsnAnswers = {Answer("Sales", "u", "p", "", 1)};
        prompts.savePaths = {path};
        workflow.OnQuickDsn();
        EXPECT_EQ(prompts.log,
                  (std::vector<std::string>{
                      "quick-dsn-dialog", "save-dialog",
                      "message:There was an error while opening the file !|Tarvolent"}));
    }
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(QuickDsnCommand, ConnectAfterSaveGoesThroughThePromptAndKeepsTheFileOnFailure) {
    // No such DSN on this machine: the connect fails, the file stays written.
    prompts.quickDsnAnswers = {Answer("TarvolentNoSuchDsn", "u", "p", "", 1)};
    prompts.savePaths = {dir.File("q.cnn")};
    // The connect asks for a password once, and this empty answer cancels that prompt.
    prompts.passwordAnswers = {std::nullopt};
    workflow.OnQuickDsn();
    EXPECT_EQ(test_support::ReadFile(dir.File("q.cnn")), "DSN=TarvolentNoSuchDsn;UID=u");
    EXPECT_EQ(prompts.log,
              (std::vector<std::string>{"quick-dsn-dialog", "save-dialog", "password-prompt"}));
    // Asserted rather than expected, because the next line indexes the vector.
    ASSERT_EQ(frame.events.size(), 2u);
    EXPECT_EQ(frame.events[0], "status:Error connecting");
    EXPECT_EQ(doc.m_bConnected, 0);
    // The document keeps the name of the source it tried, even though it is not connected.
    EXPECT_EQ(doc.m_strDataSource, "TarvolentNoSuchDsn");
}

}  // namespace
