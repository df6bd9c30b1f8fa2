// The main window as the connect workflow sees it. A separate object, so that the workflow's
// SetStatusText(std::string) does not meet the frame's own.
#pragma once

#include "session/connect_workflow.h"

class CMainFrame;

class FrameConnectAdapter final : public ConnectFrame {
  public:
    explicit FrameConnectAdapter(CMainFrame& frame) : frame_(frame) {}
    void SetStatusText(const std::string& text) override;
    void AppendInfo(const std::string& line) override;
    void SetTitle(const std::string& title) override;
    void FillTableTree() override;
    void ClearTableTree() override;
    void LoadMappedQueryList(const std::string& connection) override;
    void SaveHistory() override;
    void ClearHistoryList() override;
    void ClearSqlEditor() override;
    void ClearResultLists() override;
    int AutoSave() const override;
    int HistoryChanged() const override;
    void SetHistoryChanged(int changed) override;
    void SetCurrentListFile(const std::string& path) override;

  private:
    CMainFrame& frame_;
};
