#include "app/brindlex_app.h"

#include <glib.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "dialogs/CAboutDlg.h"
#include "frame/main_frame.h"
#include "platform/program_directory.h"
#include "resources/command_table.h"
#include "session/brindlex_doc.h"
#include "text/strings.h"
#include "view/brindlex_view.h"

// Where an installed copy finds its help book, relative to the executable; the build sets it.
#ifndef TARVOLENT_INSTALLED_DATA_DIR
#define TARVOLENT_INSTALLED_DATA_DIR ""
#endif

CBrindlexApp::CBrindlexApp() {
    // The desktop matches a window to its menu entry and icon by this name (the window class on
    // X11, the application id on Wayland); it must be set before the toolkit starts.
    g_set_prgname("org.tarvolent.Tarvolent");
    // The window draws nothing with OpenGL, yet the toolkit loads the whole GL stack to choose
    // its visuals when it opens the display: about a fifth of the start-up. A setting of the
    // user's own is kept.
    if (g_getenv("GDK_GL") == nullptr) {
        g_setenv("GDK_GL", "disable", TRUE);
        m_glSettingOurs = true;
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); },
        resources::ToWindowId(resources::ID_APP_ABOUT));
}

CBrindlexApp::~CBrindlexApp() = default;

void CBrindlexApp::GiveBackEnvironment() {
    // The toolkit has read it by now, and no other thread runs yet; programs started from here
    // (the shell's "open") get the user's environment.
    if (m_glSettingOurs) {
        g_unsetenv("GDK_GL");
        m_glSettingOurs = false;
    }
}

bool CBrindlexApp::OnInit() {
    GiveBackEnvironment();
    SetAppName(text::kApplicationTitle);
    // An installed copy keeps its files in the user's data directory and its help book in the
    // installation's data directory.
    if (!InitInstance(ProgramDirectory(),
                      HelpBookPath(ExecutableDirectory(), TARVOLENT_INSTALLED_DATA_DIR))) {
        return false;
    }
    // A file named on the command line opens, once the window shows, as File Open opens a
    // file of its kind; one that cannot be opened is told and the program goes on.
    if (m_strFileToOpen) {
        const std::string name = *m_strFileToOpen;
        CMainFrame* frame = m_pMainFrame.get();
        frame->CallAfter([frame, name] { frame->OpenCommandLineFile(name); });
    }
    return true;
}

bool CBrindlexApp::InitInstance(const std::string& programDirectory) {
    return InitInstance(programDirectory, programDirectory + "/VONK.HLP");
}

bool CBrindlexApp::InitInstance(const std::string& programDirectory, const std::string& helpPath) {
    wxInitAllImageHandlers();
    m_pDocument = std::make_unique<CBrindlexDoc>();
    m_strHelpPath = helpPath;
    auto* frame = new CMainFrame(*m_pDocument, programDirectory, m_strHelpPath);
    if (!frame->Create()) {
        frame->Destroy();
        return false;
    }
    m_pMainFrame = frame;
    SetTopWindow(frame);
    frame->GetActiveView()->OnInitialUpdate();
    frame->Show();
    frame->Update();
    return true;
}

int CBrindlexApp::OnExit() {
    m_pMainFrame = nullptr;
    return wxApp::OnExit();
}

void CBrindlexApp::OnAppAbout() {
    CAboutDlg about(m_pMainFrame.get());
    about.ShowModal();
}
