// The start-up floor: a frame of the same toolkit with the program's menu, toolbar and status
// bar, built from the same command table and pictures, with no handlers behind them, and the
// toolkit started with the same OpenGL setting as the program. Nothing else of the window (the
// view, the history bar, the structure bar) is made, so the gap to the program is the program's
// own start-up work.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <cstdlib>

#include "resources/command_table.h"
#include "resources/pictures.h"

using namespace resources;

namespace {

wxMenu* BuildMenu(const std::vector<MenuEntry>& entries) {
    auto* menu = new wxMenu;
    for (const MenuEntry& entry : entries) {
        if (entry.IsSeparator()) {
            menu->AppendSeparator();
        } else if (entry.IsPopup()) {
            menu->AppendSubMenu(BuildMenu(entry.children), wxString::FromUTF8(entry.text));
        } else {
            menu->Append(ToWindowId(entry.command), wxString::FromUTF8(entry.text),
                         wxString::FromUTF8(StatusPrompt(entry.command)));
        }
    }
    return menu;
}

}  // namespace

class MinimalApp final : public wxApp {
  public:
    MinimalApp() {
        // As the program does before the toolkit opens the display.
        if (std::getenv("GDK_GL") == nullptr) setenv("GDK_GL", "disable", 1);
    }

    bool OnInit() override {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "MINIMAL FRAME", wxPoint(70, 30), wxSize(500, 500));
        auto* bar = new wxMenuBar;
        for (const MenuEntry& popup : MainMenu()) {
            bar->Append(BuildMenu(popup.children), wxString::FromUTF8(popup.text));
        }
        frame->SetMenuBar(bar);
        wxToolBar* tools = frame->CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
        tools->SetToolBitmapSize(wxSize(16, 16));
        int picture = 0;
        for (int command : MainToolbar()) {
            if (command == 0) {
                tools->AddSeparator();
                continue;
            }
            tools->AddTool(ToWindowId(command), wxString(), ToolbarPicture(picture++),
                           wxString::FromUTF8(Tooltip(command)), wxITEM_NORMAL);
        }
        tools->Realize();
        frame->CreateStatusBar(4);
        frame->SetStatusText(wxString::FromUTF8(LoadString(IDS_IDLE_MESSAGE)));
        frame->Show();
        frame->Update();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);
