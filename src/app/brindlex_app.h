// The application object: creates the session, the main frame and the view once, and owns the
// About command.
#pragma once

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>
#include <optional>
#include <string>

class CBrindlexDoc;
class CMainFrame;

class CBrindlexApp : public wxApp {
  public:
    CBrindlexApp();
    ~CBrindlexApp() override;

    bool OnInit() override;
    int OnExit() override;

    // The start-up steps: the session, the frame with its view, the help path. False ends the
    // program at once. The help book is `helpPath`, by default VONK.HLP in the program
    // directory.
    bool InitInstance(const std::string& programDirectory);
    bool InitInstance(const std::string& programDirectory, const std::string& helpPath);

    // Shows the About box.
    void OnAppAbout();

    std::string m_strHelpPath;
    // The file named on the command line (platform::ParseCommandLine), opened once the window
    // shows.
    std::optional<std::string> m_strFileToOpen;
    // The main window; none once it is gone.
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CBrindlexDoc* Document() const { return m_pDocument.get(); }

  protected:
    // Once the toolkit has started: takes back what the constructor set in the environment
    // for the toolkit alone.
    void GiveBackEnvironment();

  private:
    std::unique_ptr<CBrindlexDoc> m_pDocument;
    // Weak: the window deletes itself when closed, and the About box must not take a deleted
    // window as its parent.
    wxWeakRef<CMainFrame> m_pMainFrame;
    bool m_glSettingOurs = false;  // GDK_GL was set by the constructor, not by the user
};
