/*
 * Passes the connect workflow's calls on to the main frame and its active view, converting UTF-8
 * to the toolkit's strings for the status bar and title. It keeps no copy of any state: the flags
 * and the list file path are the frame's own fields. The view is looked up at each call that needs
 * it, so one must be active by then.
 */
#include "frame/frame_connect_adapter.h"

#include <wx/listctrl.h>

#include "frame/main_frame.h"
#include "view/brindlex_view.h"

void FrameConnectAdapter::SetStatusText(const std::string& text) {
    frame_.SetStatusText(wxString::FromUTF8(text));
}

void FrameConnectAdapter::AppendInfo(const std::string& line) {
    frame_.GetActiveView()->AppendInfo(line);
}

void FrameConnectAdapter::SetTitle(const std::string& title) {
    frame_.SetTitle(wxString::FromUTF8(title));
}

void FrameConnectAdapter::FillTableTree() { frame_.FillTableTree(); }
void FrameConnectAdapter::ClearTableTree() { frame_.ClearTableTree(); }
void FrameConnectAdapter::LoadMappedQueryList(const std::string& connection) {
    frame_.LoadMappedQueryList(connection);
}
void FrameConnectAdapter::SaveHistory() { frame_.SaveHistory(); }
void FrameConnectAdapter::ClearHistoryList() { frame_.ClearHistory(); }

void FrameConnectAdapter::ClearSqlEditor() { frame_.GetActiveView()->EmptySqlEditor(); }

// The result rows belong to the view, the table information to a list control of the frame; both
// are emptied here.
void FrameConnectAdapter::ClearResultLists() {
    frame_.GetActiveView()->RemoveResultRows();
    frame_.TableInfoList()->DeleteAllItems();
}

int FrameConnectAdapter::AutoSave() const { return frame_.autoSave; }
int FrameConnectAdapter::HistoryChanged() const { return frame_.historyChanged; }
void FrameConnectAdapter::SetHistoryChanged(int changed) { frame_.historyChanged = changed; }
void FrameConnectAdapter::SetCurrentListFile(const std::string& path) {
    frame_.currentListFile = path;
}
