// The window's status bar.
#pragma once

#include <wx/statusbr.h>

// A pane's new text is painted with the rest of the window, when the command that set it
// returns to the event loop or the watcher of a long run paints: the toolkit's own bar paints
// the whole window on the spot for each new text, which for one Execute painted every control
// it had changed and then painted them again at its end.
class CStatusBar final : public wxStatusBar {
  public:
    CStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxStatusBar(parent, id, style, name) {}

  protected:
    void DoUpdateStatusText(int number) override;
};
