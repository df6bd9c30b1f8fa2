// What the window tests share: a real application object for the whole test program, event
// pumping, and a main window made for one test with its own program directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/brindlex_app.h"
#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"
#include "view/brindlex_view.h"

class wxFileDialog;

namespace gui_test {

// The application of the test program: a CBrindlexApp (so its About command routes as in the
// program) that opens no window of its own at start.
class GuiTestApp final : public CBrindlexApp {
  public:
    bool OnInit() override;
};

// The longest a window test waits for the toolkit, a thread or a server: many times what any of
// them takes on a loaded machine under the sanitizers, so that only a fault reaches it.
constexpr int kFaultBoundMs = 30000;

// Runs events until `done` holds; returns false if it still does not after `timeoutMs`.
// Wait for the condition a case checks, never for a number of rounds or a time.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kFaultBoundMs);

// Runs events until the toolkit has caught up with everything the case did so far: the display
// has answered every request (a size, a focus, a window shown), the events those caused ran,
// every shown window painted afresh and whatever was posted before ran too. For the checks that
// something did not happen, and before a screenshot. Fails the case at the bound.
void Pump();

// Waits until the top-level `window`, whose Destroy or Close leaves the deleting to the event
// loop, is deleted. Fails the case at the bound.
void WaitUntilGone(const wxWindow* window);

// Sets the path of a file dialog and waits until the dialog has taken it (it learns a path
// only once the event loop has run). Fails the case at the bound.
void SetFileDialogPath(wxFileDialog* dialog, const std::string& path);

// Runs the program `argv` (found on the PATH) to its end, the window taking events meanwhile
// (xclip asks this window for the clipboard; a click does not wait for a disabled window).
// Returns its exit status; -1, and fails the case, if it could not start or did not end within
// the bound. Not wxExecute: its wait for the end of a program now and then misses that end
// (about once in a thousand runs on a loaded machine) and then never returns.
int RunProgram(const std::vector<std::string>& argv);

// The help book the build makes beside the program.
std::string BuiltHelpBook();

// A screenshot of the whole Xvfb screen as `name` in the artefact directory
// (TARVOLENT_ARTEFACT_DIR, else the working directory); returns its path, empty on failure.
std::string WriteScreenshot(const std::string& name);

// A main window with its view and a session of its own, created and first updated as at
// start-up, in a temporary program directory.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the session directly on `connection` (as the connect workflow's last step does).
    void Connect(const std::string& connection);
    // A SQLite database file in the program directory, opened as the session.
    std::string ConnectSqlite(const std::string& fileName = "test.db");
    // Runs `sql` on the session's connection, outside the window.
    void RunOnConnection(const std::string& sql);
    // Puts `text` into the SQL editor and sends Execute SQL as the menu does.
    void ExecuteInEditor(const std::string& text);
    // Sends command `id` to the frame as a menu item or key does.
    void SendCommand(int id);

    std::string StatusText() const;
    std::string InfoText() const;  // the Extended information box as the user sees it
    std::string LastInfoLine() const;
    std::vector<std::string> TreeTables() const;  // children of the root, top to bottom
    std::vector<std::vector<std::string>> TableInfoRows() const;

    // Override to make a frame of a derived class.
    virtual CMainFrame* MakeFrame(CBrindlexDoc& doc, const std::string& dir,
                                  const std::string& help);

    std::unique_ptr<test_support::TempDir> dir_;
    std::unique_ptr<CBrindlexDoc> doc_;
    CMainFrame* frame_ = nullptr;
    CBrindlexView* view_ = nullptr;
};

}  // namespace gui_test
