/*
 * Marks only the changed pane's rectangle for a later repaint, and has the main frame create this
 * bar with its panes.
 */
#include "frame/status_bar.h"

#include "frame/main_frame.h"

void CStatusBar::DoUpdateStatusText(int number) {
    wxRect pane;
    if (GetFieldRect(number, pane)) RefreshRect(pane);
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                           const wxString& name) {
    auto* bar = new CStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}
