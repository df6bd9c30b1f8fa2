/*
 * Edits the text of an SQL file and writes it to a path the user picks. When the dialog opens, the
 * editor is styled and emptied and, if loadFile is 1, filled from path; a file that is too long
 * goes to the shell instead. The Save button reads the controls, asks for the name, writes the
 * text and closes the dialog. The caller sets path, loadFile and fixedFont before showing it, and
 * afterwards learns from path, text and executeAfterSave what happened.
 */
#include "dialogs/sql_file_dlg.h"

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "authoring/sql_file_runner.h"
#include "dialogs/help_window.h"
#include "dialogs/information_box.h"
#include "dialogs/save_file_dialog.h"
#include "dialogs/sql_editor_style.h"
#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "platform/program_directory.h"
#include "resources/command_table.h"
#include "session/connect_workflow.h"
#include "text/strings.h"
#include "view/desktop.h"

using dialogs::ControlKind;

namespace {

const std::vector<dialogs::ControlTemplate>& Template() {
    // The editor has no row here. The constructor puts it in the gap between the statements label
    // at y 57 and the check box at y 183: it starts at 68, is 110 high and ends at 178.
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::Label, wxID_ANY, text::sql_file::kIntroduction, 7, 7, 284, 26},
        {ControlKind::Label, wxID_ANY, text::sql_file::kExecutionNote, 7, 35, 284, 18},
        {ControlKind::Label, wxID_ANY, text::sql_file::kStatementsLabel, 7, 57, 120, 9},
        {ControlKind::CheckBox, CSqlFileDlg::IDC_EXECUTE_AFTER_SAVE,
         text::sql_file::kExecuteAutomaticallyAfterSave, 7, 183, 160, 10},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kSave, 130, 201, 50, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kClose, 185, 201, 50, 14},
        {ControlKind::Button, CSqlFileDlg::ID_HELP_BUTTON, text::common::kHelp, 240, 201, 50, 14},
    };
    return table;
}

}  // namespace

CSqlFileDlg::CSqlFileDlg(wxWindow* parent, IShell* shell, std::string programDirectory,
                         std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::sql_file::kCaption, 298, 223),
      m_shell(shell),
      m_programDirectory(std::move(programDirectory)),
      m_showHelp(std::move(showHelp)) {
    Build(Template());
    // Enter inserts a line break in the editor; the editor takes Tab as text too.
    m_pEditor =
        new wxStyledTextCtrl(this, IDC_SQL_FILE_EDITOR, ConvertDialogToPixels(wxPoint(7, 68)),
                             ConvertDialogToPixels(wxSize(284, 110)), wxBORDER_SUNKEN);
    // The editor comes after its label in the tab order.
    m_pEditor->MoveBeforeInTabOrder(Control(IDC_EXECUTE_AFTER_SAVE));
    // Line breaks typed or pasted are CR LF: the text is written as it stands.
    m_pEditor->SetEOLMode(wxSTC_EOL_CRLF);
    m_pEditor->SetPasteConvertEndings(true);
    // A shell passed in stays the caller's and has to outlive the dialog; only the one made here
    // is owned and goes with it.
    if (m_shell == nullptr) {
        m_ownShell = std::make_unique<CDesktopShell>();
        m_shell = m_ownShell.get();
    }
    if (m_programDirectory.empty()) m_programDirectory = ProgramDirectory();
    if (!m_showHelp) m_showHelp = HelpOfParent(parent);
    Bind(wxEVT_INIT_DIALOG, &CSqlFileDlg::OnInitDialog, this);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Save does its own transfer, and the event is not passed on to the toolkit's OK
            // handling. The dialog closes with kIdOk however Save ends, so the result code alone
            // does not say that a file was written.
            Save();
            EndModal(dialogs::kIdOk);
        },
        dialogs::kIdOk);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (m_showHelp) m_showHelp(kHelpTopic);
        },
        WindowId(ID_HELP_BUTTON));
}

// Defined here and not in the header, where IShell is only declared: destroying the unique_ptr
// needs the complete type.
CSqlFileDlg::~CSqlFileDlg() = default;

void CSqlFileDlg::OnInitDialog(wxInitDialogEvent&) {
    const wxFont font = fixedFont == 1 ? FixedPitchFont() : GetFont();
    StyleSqlEditor(m_pEditor, font);
    // Text set by the caller is dropped: the editor starts empty unless a file is loaded. The
    // clearing has to come before the transfer, and the load after it, or the loaded text would be
    // wiped.
    text.clear();
    TransferDataToWindow();
    if (loadFile == 1) LoadPath();
    m_pEditor->SetFocus();
}

void CSqlFileDlg::LoadPath() {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Only a regular file: a folder, a FIFO or a device is refused at the open.
    std::unique_ptr<std::FILE, Closer> file(
        platform::OpenRegularFileStream(path, platform::SqlFileCap()));
    // The -1 stays when the open or the seek fails, and ftell gives it too on failure, so the one
    // test below covers all three.
    long long length = -1;
    if (file && std::fseek(file.get(), 0, SEEK_END) == 0) length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        ShowStringMessage(resources::IDS_OPEN_FILE_ERROR);
        return;
    }
    // Decided by length before anything is read: 65529 bytes still go into the editor, 65530 go to
    // the shell. The stream is closed first, so that this program no longer holds the file when
    // the other one opens it. The dialog stays open with an empty editor.
    if (length > kSqlFileEditorLimit) {
        file.reset();
        m_shell->OpenFile(path, m_programDirectory);
        return;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // An empty file skips the read and is no error; fewer bytes than the measured length are.
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        ShowStringMessage(resources::IDS_OPEN_FILE_ERROR);
        return;
    }
    // Only the whole file is shown: never a part of it, nor another text than it holds.
    const std::string refused =
        authoring::WhyNotEditorText(bytes, std::filesystem::path(path).filename().string());
    if (!refused.empty()) {
        ShowInformationBox(refused, resources::LoadString(resources::IDS_APP_TITLE));
        return;
    }
    text = bytes;
    m_pEditor->SetTextRaw(text.c_str());
    // Otherwise the first undo would take back the load itself and leave an empty editor.
    m_pEditor->EmptyUndoBuffer();
}

bool CSqlFileDlg::TransferDataToWindow() {
    m_pEditor->SetTextRaw(text.c_str());
    ControlAs<wxCheckBox>(IDC_EXECUTE_AFTER_SAVE)->SetValue(executeAfterSave == 1);
    return true;
}

bool CSqlFileDlg::TransferDataFromWindow() {
    const wxCharBuffer raw = m_pEditor->GetTextRaw();
    // The length is passed along so that the copy does not end at a zero byte.
    text.assign(raw.data(), raw.length());
    executeAfterSave = ControlAs<wxCheckBox>(IDC_EXECUTE_AFTER_SAVE)->GetValue() ? 1 : 0;
    return true;
}

void CSqlFileDlg::Save() {
    // Done before the question, so text and executeAfterSave are up to date even when the user
    // then cancels.
    TransferDataFromWindow();
    std::string chosen;
    // The default name is the same for a new and a loaded file.
    if (!AskSaveFilePath(this, kSqlFileFilter, "SQL", text::sql_file::kDefaultFileName, chosen))
        return;
    // The name goes into a local first; path changes only once the outcome of the write is known.
    if (!platform::WriteFileAtomically(chosen, text)) {
        ShowStringMessage(resources::IDS_SAVE_FILE_ERROR);
        path = "NULL";
        return;
    }
    path = chosen;
}
