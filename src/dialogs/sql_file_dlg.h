// "SQL file" (dialog 153): the statements of an SQL file written or changed in an editor and
// saved to a file, to be run afterwards if asked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dialogs/dialog_template.h"
#include "text/strings.h"

class wxStyledTextCtrl;
class IShell;

// The largest file the editor takes; a longer one goes to the user's program.
inline constexpr long long kSqlFileEditorLimit = 65529;
inline constexpr const char* kSqlFileFilter = text::sql_file::kFileFilter;

class CSqlFileDlg : public dialogs::TemplateDialog {
  public:
    enum {
        IDC_SQL_FILE_EDITOR = 1000,
        IDC_EXECUTE_AFTER_SAVE = 1044,
        ID_HELP_BUTTON = 57670,
    };
    static constexpr int kHelpTopic = 3;

    // `shell` opens a file too long for the editor (the desktop's own when null), with
    // `programDirectory` as working directory (the executable's when empty). `showHelp` opens
    // a help topic (when null, the help of the first parent that opens the help book).
    explicit CSqlFileDlg(wxWindow* parent = nullptr, IShell* shell = nullptr,
                         std::string programDirectory = {}, std::function<void(int)> showHelp = {});
    ~CSqlFileDlg() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The Save button without closing: reads the editor and the box, asks for the file name
    // and writes the text. `path` becomes the file written, "NULL" when writing failed, and
    // stays when the user cancels.
    void Save();

    // Members, in their documented order.
    std::string path;
    int loadFile = 0;
    int fixedFont = 1;
    wxStyledTextCtrl* m_pEditor = nullptr;
    int executeAfterSave = 0;
    std::string text;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void LoadPath();

    std::unique_ptr<IShell> m_ownShell;
    IShell* m_shell;
    std::string m_programDirectory;
    std::function<void(int)> m_showHelp;
};
