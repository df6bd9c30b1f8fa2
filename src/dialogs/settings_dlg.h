// "Settings" (dialog 149): the nine user settings. The caller fills every member before the
// dialog opens and reads them back after OK.
#pragma once

#include <functional>
#include <string>

#include "dialogs/dialog_template.h"
#include "files/settings.h"

class CSettingsDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_AUTO_LOAD = 1039,
        IDC_AUTO_SAVE = 1040,
        IDC_AUTO_EXECUTE = 1041,
        IDC_ICON = 1042,
        IDC_MAX_RECORDS = 1047,
        IDC_MAX_DATA_LENGTH = 1048,
        IDC_USE_LIST = 1049,
        IDC_USE_TEXT = 1050,
        IDC_USE_FILE = 1053,
        IDC_AUTO_SHOW_TEXT = 1054,
        IDC_DISPLAY_ERRORS = 1055,
        IDC_FIXED_FONT = 1062,
        IDC_VARIABLE_FONT = 1063,
        IDC_HELP = 32782,
    };
    static constexpr std::size_t kMaxRecordsLimit = 4;
    static constexpr std::size_t kMaxDataLengthLimit = 3;
    static constexpr int kHelpTopic = 6;

    // `showHelp` opens the help book at a topic number.
    explicit CSettingsDlg(wxWindow* parent = nullptr, std::function<void(int)> showHelp = {});

    // Every member from `settings`, the limits as text; and the members after OK as settings,
    // the limits' texts read by the rule of the file's numbers.
    void Fill(const Settings& settings);
    Settings Chosen() const;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int autoLoad = 0;
    int autoSave = 0;
    int autoExecute = 0;
    std::string maxRecords;
    std::string maxDataLength;
    int autoShowText = 0;
    int displayErrors = 0;
    int outputDevice = 1;
    int fontType = 1;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    std::function<void(int)> m_showHelp;
};
