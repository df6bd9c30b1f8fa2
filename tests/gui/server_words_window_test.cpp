// What the server says reaches the user in the window: the error box shows PostgreSQL's
// DETAIL and HINT, a NOTICE gets a line of the information box before the report line, and the
// place of an error is selected in the editor and told in the status bar, on PostgreSQL and
// SQLite; the report lines stay as they are.
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>

#include <string>
#include <vector>

#include "dialog_answers.h"
#include "gui_test_support.h"
#include "platform/clock.h"

using namespace gui_test;

namespace {

constexpr const char* kMalformed = "malformed query, there was an error while executing the query";

class ServerWordsWindow : public MainWindowTest {
  protected:
    // Executes `text` and returns the text of the error box it shows.
    std::string ExecuteFailing(const std::string& text) {
        std::string shown;
        wxTEST_DIALOG(ExecuteInEditor(text),
                      ExpectDialog<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
                          shown = box->GetMessage().utf8_string();
                          return static_cast<int>(wxID_OK);
                      }));
        return shown;
    }
    std::string Selected() const { return view_->SqlEditor()->GetSelectedText().utf8_string(); }
    void ConnectPg() {
        Connect("Provider=PostgreSQL;Data Source={" + test_support::Env("TARVOLENT_PG_CONNINFO") +
                "};");
    }
};

TEST_F(ServerWordsWindow, PostgresDetailHintAndNoticeLines) {
    REQUIRE_TEST_SERVERS();
    ConnectPg();
    const std::string table = test_support::UniqueName("words");
    RunOnConnection("CREATE TABLE " + table + " (id int PRIMARY KEY)");
    RunOnConnection("INSERT INTO " + table + " VALUES (1)");

    EXPECT_EQ(ExecuteFailing("insert into " + table + " values (1)"),
              "duplicate key value violates unique constraint \"" + table +
                  "_pkey\"\nDETAIL: Key (id)=(1) already exists.");
    EXPECT_EQ(LastInfoLine(), kMalformed);
    // No place named: the status bar keeps its message.
    EXPECT_EQ(StatusText(), kMalformed);

    EXPECT_EQ(ExecuteFailing("select lenght('x')"),
              "function lenght(unknown) does not exist\nHINT: No function matches the given "
              "name and argument types. You might need to add explicit type casts.");

    const std::string before = InfoText();
    // The report's whole seconds come from the clock, which a second may turn under any run.
    platform::SetFixedClock(1000);
    ExecuteInEditor("DO $$ BEGIN RAISE NOTICE 'hello %', 42; RAISE WARNING 'mind'; END $$");
    EXPECT_EQ(InfoText(), before +
                              "\nNOTICE: hello 42\nWARNING: mind\nQuery completed in 0 seconds "
                              "no records returned")
        << InfoText();
    EXPECT_EQ(StatusText(), "Query completed");

    // A notice then an error: the notice line, then the Part's line.
    const std::string again = InfoText();
    EXPECT_EQ(ExecuteFailing("DO $$ BEGIN RAISE NOTICE 'first'; PERFORM 1/0; END $$"),
              "division by zero");
    EXPECT_EQ(InfoText(), again + "\nNOTICE: first\n" + kMalformed);
    RunOnConnection("DROP TABLE " + table);
}

// The place of the error in the editor's own text, line breaks and blank runs that Execute
// collapsed included.
TEST_F(ServerWordsWindow, ErrorPlaceIsSelectedAndTold) {
    struct Case {
        bool postgres;
        std::string editor;
        std::string selected;
        std::string status;
    };
    const std::vector<Case> cases = {
        {true, "select 1,\r\n   'ä€'  ,\r\n\r\n     nosuchcolumn\r\nfrom pg_class", "nosuchcolumn",
         "Line 4, column 6: "},
        {true, "select 1 +\n\n", "", "Line 1, column 11: "},
        // A literal over lines reaches the server as typed; the place after it is exact.
        {true, "select 'a\n\n b',\n nosuchcolumn", "nosuchcolumn", "Line 4, column 2: "},
        // A comment Execute rewrote: no place rather than a wrong one.
        {true, "select 1 -- one\n, nosuchcolumn", "", ""},
        {false, "select a\n  from t where\n nosuch = 1", "nosuch", "Line 3, column 2: "},
    };
    for (const bool postgres : {false, true}) {
        if (postgres) {
            if (!test_support::HaveServers()) continue;
            ConnectPg();
        } else {
            ConnectSqlite();
            RunOnConnection("CREATE TABLE t (a)");
        }
        for (const Case& c : cases) {
            if (c.postgres != postgres) continue;
            SCOPED_TRACE(c.editor);
            ExecuteFailing(c.editor);
            EXPECT_EQ(Selected(), c.selected);
            EXPECT_EQ(StatusText(), c.status + kMalformed);
            EXPECT_EQ(LastInfoLine(), kMalformed);
            // The editor keeps the text as typed.
            EXPECT_EQ(view_->SqlEditor()->GetText().utf8_string(), c.editor);
        }
    }
}

}  // namespace
