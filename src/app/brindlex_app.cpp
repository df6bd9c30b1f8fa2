#include "app/brindlex_app.h"

#include <wx/filename.h>
#include <wx/image.h>

#include "dialogs/CAboutDlg.h"
#include "frame/main_frame.h"
#include "platform/program_directory.h"
#include "resources/command_table.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"

CBrindlexApp::CBrindlexApp() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); },
        resources::ToWindowId(resources::ID_APP_ABOUT));
}

CBrindlexApp::~CBrindlexApp() = default;

bool CBrindlexApp::OnInit() {
    SetAppName("Tarvolent");
    if (!InitInstance(ExecutableDirectory())) return false;
    // A file named on the command line opens, once the window shows, as File Open opens a
    // file of its kind; one that cannot be opened is told and the program goes on.
    if (argc > 1) {
        const std::string name = argv[1].utf8_string();
        CMainFrame* frame = m_pMainFrame;
        frame->CallAfter([frame, name] { frame->OpenCommandLineFile(name); });
    }
    return true;
}

bool CBrindlexApp::InitInstance(const std::string& programDirectory) {
    wxInitAllImageHandlers();
    m_pDocument = std::make_unique<CBrindlexDoc>();
    m_strHelpPath = programDirectory + "/VONK.HLP";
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
    CAboutDlg about(m_pMainFrame);
    about.ShowModal();
}
