// The program: the command line is answered first, before the toolkit starts, so that --help
// and --version need no display; then one application object runs the window.
#include <wx/init.h>
#include <wx/log.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/brindlex_app.h"
#include "platform/command_line.h"

wxIMPLEMENT_APP_NO_MAIN(CBrindlexApp);

int main(int argc, char** argv) {
    const platform::CommandLine line =
        platform::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action != platform::CommandLineAction::Run) {
        return platform::AnswerCommandLine(line, std::cout, std::cerr);
    }
    // The toolkit's messages go to standard error, also when it cannot start for want of a
    // display: with the application object made here, before the toolkit's own start, the
    // toolkit would choose a log window, which needs the display it lacks.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    auto* app = new CBrindlexApp;
    if (line.hasFile) app->m_strFileToOpen = line.file;
    wxApp::SetInstance(app);
    // The toolkit reads its own options from the same command line.
    const int status = wxEntry(argc, argv);
    return status < 0 ? platform::kExitFailed : status;
}
