// The frame's connect and disconnect steps with a fixed clock, a recording frame and real
// SQLite files.
#include "session/connect_workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/session/scripted_prompts.h"
#include "platform/clock.h"
#include "support/test_support.h"

using connect_test::FixedTime;
using connect_test::ProviderChoice;
using connect_test::RecordingFrame;
using connect_test::ScriptedPrompts;
using Events = std::vector<std::string>;

namespace {

// Each test runs a real document against a recording frame and scripted prompts, so what the
// workflow does can be read back as an ordered list of events. The members are built in the order
// they are declared: the prompts take the address of the document, and the workflow is given
// document, frame and prompts, so it stands last.
class Workflow : public ::testing::Test {
  protected:
    // The clock is a lambda that reads `now` at each call, not a copy of the time made here. The
    // same prompts object goes to the workflow and to the document, so a question from either one
    // lands in the same log.
    Workflow() : prompts(&doc), workflow(doc, frame, prompts, [this] { return now; }) {
        doc.SetPrompts(&prompts);
    }
    // The closing semicolon matters: the load-list event carries the connection string unchanged,
    // and the tests compare it character by character.
    std::string SqliteString(const std::string& file) const {
        return "Provider=SQLite;Data Source=" + dir.File(file) + ";";
    }

    test_support::TempDir dir;
    CBrindlexDoc doc;
    ScriptedPrompts prompts;
    RecordingFrame frame;
    std::tm now = FixedTime();
    ConnectWorkflow workflow;
};

// Hours 0 and 12 both show as 12, and 13 becomes 01 with its leading zero. Without a marker,
// 01:05:09 can stand for either half of the day.
TEST(ClockTime, TwelveHourWithoutMarker) {
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    const Case cases[] = {{13, 5, 9, "01:05:09"},
                          {0, 0, 0, "12:00:00"},
                          {12, 30, 59, "12:30:59"},
                          {9, 7, 3, "09:07:03"},
                          {23, 59, 59, "11:59:59"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatClockTime(FixedTime(c.hour, c.minute, c.second)), c.text);
    }
}

TEST_F(Workflow, NewConnectionAnnouncesWithTheTimeBeforeTheDialog) {
    std::string path = dir.File("sales.db");
    prompts.connectAnswers.push_back(ProviderChoice("SQLite", path));
    // The clock reads 13:05:09 when the command starts; the user takes a minute in the dialog.
    int reads = 0;
    // The first reading gives 13:05:09 and any later one 13:06:30. A workflow that took its time
    // after the dialog would announce 01:06:30 and fail the comparison below.
    ConnectWorkflow timed(doc, frame, prompts, [&] {
        ++reads;
        return reads == 1 ? FixedTime(13, 5, 9) : FixedTime(13, 6, 30);
    });
    timed.OnNewConnection();

    // A connection picked in the dialog is announced by its provider name, while the list is
    // loaded by the full connection string. ConnectWith, tested further down, announces the file
    // path instead.
    const std::string line = "Connected to : SQLite at : 01:05:09";
    EXPECT_EQ(frame.events, (Events{"status:" + line, "title:Connected to : SQLite - TARVOLENT",
                                    "info:\r\n\r\n" + line, "fill-tree",
                                    "load-list:Provider=SQLite;Data Source=" + path + ";"}));
    EXPECT_EQ(doc.m_bConnected, 1);
}

TEST_F(Workflow, CancelledOrRefusedConnectChangesNothingOnScreen) {
    // The empty optional is a cancelled dialog; the empty DSN name is an answer that the connect
    // turns down. Events are compared once after both, so a single event from either attempt fails
    // the test. No session is open here, so no disconnect steps are expected either.
    for (auto answer : {std::optional<ConnectionDescription>{},
                        std::optional<ConnectionDescription>{connect_test::DsnChoice("")}}) {
        prompts.connectAnswers = {answer};
        workflow.OnNewConnection();
    }
    EXPECT_EQ(frame.events, Events{});
}

TEST_F(Workflow, FailedOpenSaysErrorConnectingAndWhy) {
    // The data source is the temporary directory itself, which SQLite cannot open as a database
    // file.
    prompts.connectAnswers.push_back(ProviderChoice("SQLite", dir.path().string()));
    workflow.OnNewConnection();
    // Exactly two events: a failed open must not touch the title, the tree or the list. The
    // assertion also guards the indexing that follows.
    ASSERT_EQ(frame.events.size(), 2u);
    EXPECT_EQ(frame.events[0], "status:Error connecting");
    EXPECT_EQ(frame.events[1], "info:" + doc.LastOpenError());
    EXPECT_FALSE(doc.LastOpenError().empty());
    EXPECT_EQ(doc.m_bConnected, 0);
}

TEST_F(Workflow, DisconnectStepsInOrderWithAndWithoutSession) {
    // These eight steps are expected with and without a session. A history save would come in
    // front of them, which is why it is not part of the list.
    const Events steps = {"status:disconnected from data source",
                          "info:\r\ndisconnected from data source at 01:05:09",
                          "title:TARVOLENT - not connected",
                          "list-file:NULL",
                          "clear-history",
                          "clear-editor",
                          "clear-lists",
                          "clear-tree"};
    // Not connected: everything but the save and the close.
    frame.historyChanged = 1;
    // A changed history with auto-save on would be saved if a session were open. Here none is, so
    // the events must still equal the bare steps.
    frame.autoSave = 1;
    workflow.OnDisconnect();
    EXPECT_EQ(frame.events, steps);
    EXPECT_EQ(frame.historyChanged, 0);
    EXPECT_EQ(frame.currentListFile, "NULL");

    // Connected: the same steps, and the session is closed.
    ASSERT_EQ(doc.OpenSession(SqliteString("a.db"), "", ""), 1);
    // The first disconnect set historyChanged back to 0, so this round expects no save although
    // autoSave is still 1. The data source name is set by hand to show below that it outlives the
    // disconnect, while the connection string is emptied.
    doc.m_strDataSource = "SQLite";
    frame.events.clear();
    frame.currentListFile = "/tmp/list.lst";
    workflow.OnDisconnect();
    EXPECT_EQ(frame.events, steps);
    EXPECT_EQ(doc.m_bConnected, 0);
    EXPECT_EQ(doc.m_strConnection, "");
    EXPECT_EQ(doc.m_strDataSource, "SQLite");
}

TEST_F(Workflow, HistoryIsSavedOnlyWhenConnectedChangedAndAutoSaveOn) {
    struct Case {
        bool connected;
        int historyChanged, autoSave;
        bool saved;
    };
    // One row meets all three conditions and the others each break one. The last row shows that
    // the changed flag must be exactly 1: a value of 2 does not save.
    const Case cases[] = {{true, 1, 1, true},
                          {false, 1, 1, false},
                          {true, 0, 1, false},
                          {true, 1, 0, false},
                          {true, 2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << c.historyChanged << c.autoSave);
        // Each round ends in OnDisconnect, so the next one starts without a session and a row
        // marked as not connected needs no preparation.
        if (c.connected) {
            ASSERT_EQ(doc.OpenSession(SqliteString("h.db"), "", ""), 1);
        }
        frame.events.clear();
        frame.historyChanged = c.historyChanged;
        frame.autoSave = c.autoSave;
        workflow.OnDisconnect();
        ASSERT_FALSE(frame.events.empty());
        // The save has to be the very first event, because a later step clears the history.
        // Without a save the first event is the status line.
        EXPECT_EQ(frame.events.front() == "save-history", c.saved);
        // The flag drops to 0 even in the rows where nothing was saved.
        EXPECT_EQ(frame.historyChanged, 0);
    }
}

TEST_F(Workflow, ConnectWithAnnouncesTheNameOfTheString) {
    std::string connection = SqliteString("file.db");
    // The password prompt is answered with an empty optional, and the connect still succeeds.
    prompts.passwordAnswers = {std::nullopt};
    // The time comes from the caller here and not from the fixture's clock: 22:00:01 is announced
    // as 10:00:01.
    EXPECT_EQ(workflow.ConnectWith(connection, FixedTime(22, 0, 1)), 1);
    const std::string line = "Connected to : " + dir.File("file.db") + " at : 10:00:01";
    EXPECT_EQ(
        frame.events,
        (Events{"status:" + line, "title:Connected to : " + dir.File("file.db") + " - TARVOLENT",
                "info:\r\n\r\n" + line, "fill-tree", "load-list:" + connection}));

    // A path in another encoding opens as the bytes it is, and is shown with them replaced.
    frame.events.clear();
    // The byte E9 is an accented letter in Latin-1 but is not valid UTF-8 on its own. The file
    // must be created under that raw byte, while the title shows the replacement character, EF BF
    // BD in UTF-8.
    const std::string latin1 = SqliteString("caf\xe9.db");
    prompts.passwordAnswers = {std::nullopt};
    EXPECT_EQ(workflow.ConnectWith(latin1, FixedTime(22, 0, 1)), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.File("caf\xe9.db")));
    const std::string title =
        "title:Connected to : " + dir.File("caf\xEF\xBF\xBD.db") + " - TARVOLENT";
    // The title is searched for among the events because the first connection is still open, so
    // this connect records the disconnect steps as well.
    EXPECT_NE(std::find(frame.events.begin(), frame.events.end(), title), frame.events.end());
}

// While connected, every road to a new connection first runs the disconnect steps, the save
// of a changed history included, while the first session is still open; then it connects.
TEST_F(Workflow, ASecondConnectRunsTheDisconnectStepsFirstOnEveryRoad) {
    const std::string second = SqliteString("second.db");
    // Each road scripts its own answers inside `connect`, at the moment it runs, so they cannot
    // mix with those of another road. `prompt` is the last question the road asks, and `announced`
    // the name it shows: the provider for the dialog, the file path for the other two.
    struct Road {
        const char* name;
        std::function<void()> connect;
        const char* prompt;
        std::string announced;
    };
    const std::vector<Road> roads = {
        {"Connect",
         [&] {
             prompts.connectAnswers = {ProviderChoice("SQLite", dir.File("second.db"))};
             workflow.OnNewConnection();
         },
         "connect-dialog", "SQLite"},
        {"a connection file or the command line",
         [&] {
             prompts.passwordAnswers = {std::nullopt};
             workflow.ConnectWith(second, FixedTime());
         },
         "password-prompt", dir.File("second.db")},
        {"Quick DSN",
         [&] {
             // Quick DSN goes on to connect only because connectAfterSave is 1; it also needs a
             // path to save the connection file to.
             QuickDsnAnswer answer;
             answer.dataSourceName = "Second";
             answer.connectAfterSave = 1;
             answer.connectionString = second;
             prompts.quickDsnAnswers = {answer};
             prompts.savePaths = {dir.File("second.cnn")};
             prompts.passwordAnswers = {std::nullopt};
             workflow.OnQuickDsn();
         },
         "password-prompt", dir.File("second.db")},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // The first session is opened on the document directly, past the workflow, and the events
        // and the prompt log are emptied afterwards. What is recorded next therefore belongs to
        // the road alone.
        ASSERT_EQ(doc.OpenSession(SqliteString("first.db"), "", ""), 1);
        frame.events.clear();
        prompts.log.clear();
        frame.historyChanged = 1;
        frame.autoSave = 1;
        frame.currentListFile = dir.File("first.lst");
        road.connect();
        const std::string line = "Connected to : " + road.announced + " at : 01:05:09";
        EXPECT_EQ(frame.events,
                  (Events{"save-history", "status:disconnected from data source",
                          "info:\r\ndisconnected from data source at 01:05:09",
                          "title:TARVOLENT - not connected", "list-file:NULL", "clear-history",
                          "clear-editor", "clear-lists", "clear-tree", "status:" + line,
                          "title:Connected to : " + road.announced + " - TARVOLENT",
                          "info:\r\n\r\n" + line, "fill-tree", "load-list:" + second}));
        // The new connection was asked for after the first one was closed.
        ASSERT_FALSE(prompts.log.empty());
        // Only the last entry is compared, since a road may ask for more than one thing on its way
        // to the connect.
        EXPECT_EQ(prompts.log.back(), road.prompt);
        EXPECT_EQ(doc.m_strConnection, second);
        EXPECT_EQ(frame.historyChanged, 0);
        doc.Disconnect();
    }

    // A second Connect that is cancelled leaves the window as disconnected as the session.
    ASSERT_EQ(doc.OpenSession(SqliteString("first.db"), "", ""), 1);
    frame.events.clear();
    // With auto-save off no save-history event leads the list, so the title stands at index 2,
    // after the status and the information text. The last event must be clear-tree, the final
    // disconnect step, with nothing of a new connection behind it.
    frame.autoSave = 0;
    prompts.connectAnswers = {std::nullopt};
    workflow.OnNewConnection();
    ASSERT_FALSE(frame.events.empty());
    EXPECT_EQ(frame.events.back(), "clear-tree");
    EXPECT_EQ(frame.events[2], "title:TARVOLENT - not connected");
    EXPECT_EQ(doc.m_bConnected, 0);
}

}  // namespace

namespace {

// The time is built with mktime, which reads the fields as local time, so turning it back into
// local time gives 13:05:09 in any time zone. tm_isdst of -1 leaves it to the library whether
// daylight saving applies.
TEST(ClockTime, DefaultClockIsTheProgramClock) {
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 11;
    noon.tm_mday = 22;
    noon.tm_hour = 13;
    noon.tm_min = 5;
    noon.tm_sec = 9;
    noon.tm_isdst = -1;
    platform::SetFixedClock(static_cast<std::int64_t>(std::mktime(&noon)));
    std::string text = FormatClockTime(CurrentLocalTime());
    // The real clock is put back before the check, so the fixed time does not carry over into
    // tests that run later in the same process.
    platform::SetFixedClock(std::nullopt);
    EXPECT_EQ(text, "01:05:09");
}

}  // namespace

namespace {

// What the SQLite file `path` holds in table t, read by a connection of its own.
long RowsIn(const std::string& path) {
    // A separate connection sees only what has been committed, so the count tells whether an
    // insert made in the session really reached the file. The tests call it before BEGIN and after
    // the session has ended.
    auto conn = ado::Connection::Create();
    conn->Open("Provider=SQLite;Data Source=" + path + ";", "", "");
    ado::RecordsetPtr rs = conn->Execute("SELECT count(*) AS n FROM t", nullptr, -1);
    const long n = std::stol(rs->Collect("n").ToText());
    conn->Close();
    return n;
}

}  // namespace

// A transaction left open is read from the driver (SQLite's autocommit mode) and asked about
// before the session ends, whichever way it ends: Cancel keeps the session and its
// transaction as they were, Roll back and Commit end it as chosen, then the disconnect steps.
TEST_F(Workflow, AnOpenTransactionIsAskedAboutBeforeTheSessionEnds) {
    const std::string path = dir.File("tx.db");
    const std::string question =
        std::string("transaction-question:") + kTransactionOpenQuestion + "|Tarvolent (connected)";
    ASSERT_EQ(doc.OpenSession(SqliteString("tx.db"), "", ""), 1);
    // Outside an explicit BEGIN, SQLite commits each statement by itself, so creating the table
    // leaves no transaction open.
    doc.m_pConnection->Execute("CREATE TABLE t (a)", nullptr, -1);
    EXPECT_FALSE(doc.TransactionOpen());
    // Nothing open: no question.
    workflow.OnDisconnect();
    EXPECT_TRUE(prompts.log.empty());
    EXPECT_EQ(doc.m_bConnected, 0);

    for (const OpenTransactionChoice choice :
         {OpenTransactionChoice::Cancel, OpenTransactionChoice::RollBack,
          OpenTransactionChoice::Commit}) {
        SCOPED_TRACE(static_cast<int>(choice));
        if (doc.m_bConnected != 1) {
            ASSERT_EQ(doc.OpenSession(SqliteString("tx.db"), "", ""), 1);
        }
        // The result is judged against this count and not a fixed number, so rows left by an
        // earlier round do not matter: Commit must add one row and Roll back none.
        const long before = RowsIn(path);
        doc.m_pConnection->Execute("BEGIN", nullptr, -1);
        doc.m_pConnection->Execute("INSERT INTO t VALUES (1)", nullptr, -1);
        ASSERT_TRUE(doc.TransactionOpen());
        prompts.log.clear();
        frame.events.clear();
        prompts.transactionAnswers = {choice};
        const bool ended = workflow.OnDisconnect();
        EXPECT_EQ(prompts.log, (std::vector<std::string>{question}));
        if (choice == OpenTransactionChoice::Cancel) {
            EXPECT_FALSE(ended);
            EXPECT_TRUE(workflow.SessionKept());
            EXPECT_EQ(frame.events, Events{});
            EXPECT_EQ(doc.m_bConnected, 1);
            EXPECT_TRUE(doc.TransactionOpen());
            // A second Connect asks too, and Cancel shows no Connect dialog.
            prompts.log.clear();
            // The log must hold the question alone. A connect-dialog entry after it would mean
            // that the workflow went on although the user had kept the session.
            workflow.OnNewConnection();
            EXPECT_EQ(prompts.log, (std::vector<std::string>{question}));
            EXPECT_EQ(doc.m_bConnected, 1);
            // The kept session is taken down by hand, past the workflow, so no further question is
            // asked. Setting the flag to 0 makes the next round open a new session.
            doc.m_pConnection->EndTransaction(false);
            doc.m_pConnection->Close();
            doc.m_bConnected = 0;
            continue;
        }
        EXPECT_TRUE(ended);
        EXPECT_FALSE(workflow.SessionKept());
        ASSERT_FALSE(frame.events.empty());
        // The outcome of the transaction is reported ahead of the disconnect steps, which clear
        // the window.
        EXPECT_EQ(frame.events.front(), choice == OpenTransactionChoice::Commit
                                            ? "info:Transaction committed"
                                            : "info:Transaction rolled back");
        EXPECT_EQ(doc.m_bConnected, 0);
        EXPECT_EQ(RowsIn(path), before + (choice == OpenTransactionChoice::Commit ? 1 : 0));
    }
    EXPECT_EQ(WithOpenTransactionNote("Query completed"),
              "A transaction is open - Query completed");
}
