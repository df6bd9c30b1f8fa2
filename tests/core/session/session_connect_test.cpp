// Connect() and ConnectTo() of the session, answered by a script, on real SQLite files.
#include <gtest/gtest.h>

#include <filesystem>

#include "ado/connection_string.h"
#include "core/session/scripted_prompts.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

using connect_test::DsnChoice;
using connect_test::ProviderChoice;
using connect_test::ScriptedPrompts;

namespace {

// Ties a session and its scripted prompts to each other: the session asks the prompts, and the
// prompts look at the session to log whether it was connected. Tests queue the answers first, then
// call Connect() or ConnectTo().
class SessionConnect : public ::testing::Test {
  protected:
    // Taking the address of doc here relies on doc being declared before prompts.
    SessionConnect() : prompts(&doc) { doc.SetPrompts(&prompts); }

    std::string SqliteString(const std::string& file) {
        return "Provider=SQLite;Data Source=" + dir.File(file) + ";";
    }
    // An open connection to start from.
    void ConnectFirst() {
        // Opens directly and not through Connect(), so no prompt is shown and no answer is used
        // up. A failing ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(doc.OpenSession(SqliteString("old.db"), "", ""), 1);
        // A name that no open in these tests would produce, so a test can tell whether the session
        // kept or replaced it.
        doc.m_strDataSource = "Old";
    }

    // Declared first and so destroyed last, after the session that may still hold a database file
    // open in it.
    test_support::TempDir dir;
    CBrindlexDoc doc;
    ScriptedPrompts prompts;
};

TEST_F(SessionConnect, ProviderChoiceBuildsProviderStringAndOpens) {
    std::string path = dir.File("sales.db");
    // The user and password go in with the answer but must not turn up in the connection string
    // expected below.
    prompts.connectAnswers.push_back(ProviderChoice("SQLite", path, "scott", "tiger"));

    EXPECT_EQ(doc.Connect(), 1);
    EXPECT_EQ(doc.m_bConnected, 1);
    EXPECT_EQ(doc.m_strConnection, "Provider=SQLite;Data Source=" + path + ";");
    // After Connect() the announced name is the provider, not the file. ConnectTo() differs: there
    // the tests expect the data source.
    EXPECT_EQ(doc.m_strDataSource, "SQLite");
    // The directory is new and nothing else creates this file, so its presence shows that the open
    // reached exactly this path.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(doc.LastConnectOpenFailed());
    // The statement path works through the new connection.
    auto rs = doc.m_pConnection->Execute("SELECT 40 + 2", nullptr, -1);
    EXPECT_EQ(rs->GetFields().Item(0L).Value().ToText(), "42");
    // One open makes one busy phase, and the depth of 0 shows that it was ended.
    EXPECT_EQ(prompts.busyCount, 1);
    EXPECT_EQ(prompts.busyDepth, 0);
}

// Every way Connect() ends with 0 before an open: the old connection is closed all the same,
// before the dialog shows, and only an empty DSN says so.
TEST_F(SessionConnect, RefusedOrCancelledDialogClosesOldConnectionAndOpensNothing) {
    struct Case {
        const char* name;
        std::optional<ConnectionDescription> answer;
        std::vector<std::string> log;
    };
    // An empty provider is turned down without a message, while an empty DSN shows one. The data
    // source given along with the empty provider does not help it.
    const std::vector<Case> cases = {
        {"cancel", std::nullopt, {"connect-dialog"}},
        {"empty DSN",
         DsnChoice(""),
         {"connect-dialog", "message:You must specify a Data Source !|Error"}},
        {"empty provider", ProviderChoice("", "/tmp/x.db"), {"connect-dialog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because Connect() has closed the connection of the round before.
        ConnectFirst();
        prompts.log.clear();
        // The count adds up over the rounds, so it starts again from 0 before the call under test.
        prompts.busyCount = 0;
        prompts.connectAnswers = {c.answer};

        EXPECT_EQ(doc.Connect(), 0);
        EXPECT_EQ(prompts.log, c.log);  // no "(connected)": closed before the dialog
        EXPECT_EQ(doc.m_bConnected, 0);
        // The connection string goes with the closed connection, but the name stays "Old", since
        // no new choice was accepted.
        EXPECT_EQ(doc.m_strConnection, "");
        EXPECT_EQ(doc.m_strDataSource, "Old");
        EXPECT_EQ(prompts.busyCount, 0);  // no open was attempted
        // A cancelled dialog and a failed open both return 0. This flag is what tells a caller
        // which of the two happened.
        EXPECT_FALSE(doc.LastConnectOpenFailed());
    }
}

TEST_F(SessionConnect, WithoutPromptsConnectsNothing) {
    // A session that never got SetPrompts(). Connect() has no one to ask what to open and gives
    // up, while ConnectTo() already has its string and lacks just the user and password, so it
    // still opens.
    CBrindlexDoc bare;
    EXPECT_EQ(bare.Connect(), 0);
    EXPECT_EQ(bare.ConnectTo("Provider=SQLite;Data Source=" + dir.File("b.db") + ";"), 1)
        << "ConnectTo without a prompt behaves as after Cancel";
}

// A data source the provider refuses: 0, nothing shown by the session, the name kept.
TEST_F(SessionConnect, FailedOpenKeepsNameAndTellsWhy) {
    struct Case {
        const char* name;
        std::string dataSource;
    };
    // This path exists but is a directory, which SQLite cannot open as a database file.
    std::filesystem::create_directory(dir.File("adir"));
    // Three ways for the open itself to fail: the path is a directory, its parent directories do
    // not exist and SQLite does not create them, or the file name is far longer than file systems
    // take.
    const std::vector<Case> cases = {
        {"a directory", dir.File("adir")},
        {"a missing directory", dir.File("missing/dir/x.db")},
        {"10,000 characters", dir.File(std::string(10000, 'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectFirst();
        prompts.log.clear();
        prompts.connectAnswers = {ProviderChoice("SQLite", c.dataSource)};

        EXPECT_EQ(doc.Connect(), 0);
        EXPECT_EQ(doc.m_bConnected, 0);
        EXPECT_EQ(doc.m_strConnection, "");
        // The new name has replaced "Old" even though the open failed. After a Cancel it would
        // still be "Old".
        EXPECT_EQ(doc.m_strDataSource, "SQLite");
        EXPECT_TRUE(doc.LastConnectOpenFailed());
        // The reason is kept for the caller to show. The log checked next holds the dialog and no
        // message, so the session itself reports nothing.
        EXPECT_FALSE(doc.LastOpenError().empty());
        EXPECT_EQ(prompts.log, std::vector<std::string>{"connect-dialog"});
        // The busy phase must end on the failing path as well, or the depth would stay at 1.
        EXPECT_EQ(prompts.busyDepth, 0);
    }
}

TEST_F(SessionConnect, UnknownProviderFailsOpen) {
    // The name is not empty, so it passes the check that stops an empty provider and fails later,
    // at the open. That is why the failed flag is set here.
    prompts.connectAnswers.push_back(ProviderChoice("NoSuchProvider", "x"));
    EXPECT_EQ(doc.Connect(), 0);
    EXPECT_TRUE(doc.LastConnectOpenFailed());
    EXPECT_EQ(doc.m_strDataSource, "NoSuchProvider");
}

TEST_F(SessionConnect, ConnectToPassesPromptAnswerOrNothing) {
    // SQLite takes no user; what matters is that the string is taken over unchanged and the
    // prompt is shown every time, after the old connection is closed.
    std::string connection = "Provider=SQLite;Data Source=" + dir.File("100% sales.db") + ";";
    // Cancel, an empty pair and a filled pair. All three must lead to an open, so a Cancel at the
    // password prompt does not stop ConnectTo().
    const std::vector<std::optional<std::pair<std::string, std::string>>> answers = {
        std::nullopt, std::pair<std::string, std::string>{"", ""},
        std::pair<std::string, std::string>{"scott", "tiger"}};
    for (const auto& answer : answers) {
        ConnectFirst();
        prompts.log.clear();
        prompts.passwordAnswers = {answer};
        EXPECT_EQ(doc.ConnectTo(connection), 1);
        EXPECT_EQ(prompts.log, std::vector<std::string>{"password-prompt"});
        EXPECT_EQ(doc.m_strConnection, connection);
        // The name is the data source, with its blank and percent sign unchanged.
        EXPECT_EQ(doc.m_strDataSource, dir.File("100% sales.db"));
    }
    // The file is there under its literal name, so the "%" was neither decoded nor taken for a
    // format on the way to SQLite.
    EXPECT_TRUE(std::filesystem::exists(dir.File("100% sales.db")));
}

TEST_F(SessionConnect, ConnectToWhileConnectedClosesFirstAlsoWhenTheNewOneFails) {
    ConnectFirst();
    prompts.passwordAnswers = {std::nullopt};
    // The temporary directory itself serves as the data source, which makes the open fail after
    // the old connection has been closed.
    EXPECT_EQ(doc.ConnectTo("Provider=SQLite;Data Source=" + dir.path().string() + ";"), 0);
    EXPECT_EQ(prompts.log, std::vector<std::string>{"password-prompt"});
    EXPECT_EQ(doc.m_bConnected, 0);
    // The old connection is not restored when the new one fails; the session ends up closed with
    // no connection string.
    EXPECT_EQ(doc.m_strConnection, "");
    EXPECT_TRUE(doc.LastConnectOpenFailed());
}

// The name announced after ConnectTo: DSN, else Data Source, else the provider; never a
// password.
TEST(DataSourceName, TakesDsnThenDataSourceThenProvider) {
    struct Case {
        const char* connection;
        const char* name;
    };
    // The order of the keys in the text does not matter: DSN wins even after UID and before Data
    // Source. Keys match in either case and with blanks around them. A DSN that is present but
    // empty still wins and gives "", not "ODBC"; that fallback is for strings with neither DSN,
    // Data Source nor Provider.
    const Case cases[] = {
        {"DSN=Sales;UID=scott", "Sales"},
        {"dsn = Sales ;UID=scott;PWD=x", "Sales"},
        {"UID=scott;DSN=Sales;Data Source=other", "Sales"},
        {"Provider=SQLite;Data Source=/home/me/sales.db;", "/home/me/sales.db"},
        {"Provider=PostgreSQL;Data Source=host=db dbname=sales;", "host=db dbname=sales"},
        // With a password, libpq's own reading comes back without it, in libpq's order.
        {"Provider=PostgreSQL;Data Source=host=db password=secret dbname=sales;",
         "dbname=sales host=db"},
        {"Provider=PostgreSQL;Data Source=host=db password='se cret' user=u;", "user=u host=db"},
        {"Provider=PostgreSQL;Data Source=postgresql://u:secret@db:5432/sales?password=s;",
         "user=u dbname=sales host=db port=5432"},
        {"Provider=PostgreSQL;Data Source=postgresql://db/sales;", "postgresql://db/sales"},
        {"Provider=SQLite;", "SQLite"},
        {"Driver={SQLite3};Database=/tmp/sales.db", "ODBC"},
        {"", "ODBC"},
        {"DSN=Sales;{broken", "Sales"},
        {"DSN=;UID=;PWD=", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataSourceNameOf(c.connection), c.name) << c.connection;
    }
}

// No piece of a password survives in the name, whatever form carries it.
TEST(DataSourceName, LeavesOutEveryPassword) {
    struct Case {
        std::string connection;
        // The password or a telling part of it. For PWD=semi;colon it is "colon", the part behind
        // the semicolon that a careless cut would leave behind.
        std::string secret;
        std::string name;
    };
    // The password hides behind other white space than a blank, behind an escaped key (%77 is "w",
    // so pass%77ord is password), or holds a "?" or ";" itself. Where libpq cannot read the text,
    // as with the unknown option x=1, the name falls back to the provider. An unbraced
    // pwd=odbc;secret ends at the semicolon, and the stray piece "secret" is dropped as well.
    const Case cases[] = {
        {"Provider=PostgreSQL;Data Source={host=db password=ab://cd dbname=s};", "ab://cd",
         "dbname=s host=db"},
        {"Provider=PostgreSQL;Data Source={host=db\rpassword=crsecret\ndbname=s};", "crsecret",
         "dbname=s host=db"},
        {"Provider=PostgreSQL;Data Source={host=db\vpassword=vtsecret\fdbname=s};", "vtsecret",
         "dbname=s host=db"},
        {"Provider=PostgreSQL;Data Source=postgresql://db/s?pass%77ord=encsecret;", "encsecret",
         "dbname=s host=db"},
        {"Provider=PostgreSQL;Data Source=postgresql://u:qu?secret@db/s;", "secret",
         "user=u dbname=s host=db"},
        {"Provider=PostgreSQL;Data Source=postgresql://u:nosuchoption@db/s?x=1;", "nosuchoption",
         "PostgreSQL"},
        // The pieces that are no secret stay as they were typed, braces and all.
        {"Provider=ODBC;Data Source={Driver={SQLite3}};Database=/d.db;PWD={a;b}};UID=u};", "a;b",
         "Driver={SQLite3};Database=/d.db;UID=u"},
        {"Provider=ODBC;Data Source={Driver=X;password=odbcsecret;Server=h};", "odbcsecret",
         "Driver=X;Server=h"},
        {"Provider=ODBC;Data Source={Driver=X;pwd=odbc;secret};", "secret", "Driver=X"},
        {"Provider=PostgreSQL;Data Source=host=db sslpassword=keysecret sslkey=/k;", "keysecret",
         "host=db sslkey=/k"},
        {"DSN=Sales;UID=u;PWD=semi;colon", "colon", "Sales"},
    };
    for (const Case& c : cases) {
        const std::string name = DataSourceNameOf(c.connection);
        EXPECT_EQ(name, c.name) << c.connection;
        // Checked apart from the expected name, so a later change to that column cannot let a
        // secret through unnoticed.
        EXPECT_EQ(name.find(c.secret), std::string::npos) << c.connection;
    }
}

}  // namespace

namespace {

// The data source stays one value of the provider string whatever it holds.
TEST(ProviderString, DataSourceIsOneValue) {
    struct Case {
        const char* provider;
        const char* dataSource;
        const char* connection;
    };
    // A value is put in braces when it holds a ";", and each "}" inside is then doubled.
    // Driver={SQLite3};Database=sales.db becomes {Driver={SQLite3}};Database=sales.db}. A "=" or a
    // blank alone needs no braces. Without them, /tmp/a;PWD=x.db would be read as a data source
    // /tmp/a and a separate PWD.
    const Case cases[] = {
        {"SQLite", "/home/me/sales.db", "Provider=SQLite;Data Source=/home/me/sales.db;"},
        {"SQLite", "", "Provider=SQLite;Data Source=;"},
        {"PostgreSQL", "host=localhost dbname=sales",
         "Provider=PostgreSQL;Data Source=host=localhost dbname=sales;"},
        {"ODBC", "Driver={SQLite3};Database=sales.db",
         "Provider=ODBC;Data Source={Driver={SQLite3}};Database=sales.db};"},
        {"SQLite", "/tmp/a;PWD=x.db", "Provider=SQLite;Data Source={/tmp/a;PWD=x.db};"},
    };
    for (const Case& c : cases) {
        std::string connection = ProviderConnectionString(c.provider, c.dataSource);
        EXPECT_EQ(connection, c.connection);
        // Reading the string back must give the very same value, so the writer and the parser have
        // to agree on the braces and the doubling.
        ado::ConnectionString parsed = ado::ConnectionString::Parse(connection);
        EXPECT_EQ(parsed.Get("Data Source"), c.dataSource);
        EXPECT_EQ(parsed.Get("Provider"), c.provider);
    }
}

}  // namespace
