/*
 * Shows the user settings and reads them back as a Settings value. Fill copies the settings into
 * the members, the init event moves the members into the controls, OK checks the controls and
 * moves them back, and Chosen packs the members up again. Fill therefore has to run before the
 * dialog is shown, and Chosen means something new only after OK. The two limits travel as text in
 * between and become numbers again only in Chosen.
 */
#include "dialogs/settings_dlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "text/strings.h"

using dialogs::ControlKind;

namespace {

const std::vector<dialogs::ControlTemplate>& Template() {
    using D = CSettingsDlg;
    // Built once, at the first call, and shared by later dialogs. Rows with wxID_ANY are never
    // looked up again; the check boxes, radio buttons and edits need their own IDs because the
    // transfer methods find them by ID.
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::GroupBox, wxID_ANY, text::settings::kSettingsGroup, 4, 3, 262, 176},
        {ControlKind::CheckBox, D::IDC_AUTO_LOAD, text::settings::kAutoLoadSqlList, 12, 15, 240,
         10},
        {ControlKind::CheckBox, D::IDC_AUTO_SAVE, text::settings::kAutoSaveSqlList, 12, 27, 240,
         10},
        {ControlKind::CheckBox, D::IDC_AUTO_EXECUTE, text::settings::kExecuteLoadedSqlFile, 12, 39,
         240, 10},
        {ControlKind::CheckBox, D::IDC_AUTO_SHOW_TEXT, text::settings::kShowTextFileAutomatically,
         12, 51, 240, 10},
        {ControlKind::CheckBox, D::IDC_DISPLAY_ERRORS, text::settings::kDisplayErrorDescriptions,
         12, 63, 240, 10},
        {ControlKind::GroupBox, wxID_ANY, text::settings::kDisplayMethodGroup, 12, 77, 136, 50},
        {ControlKind::RadioGroupStart, D::IDC_USE_LIST, text::settings::kUseList, 18, 89, 128, 10},
        {ControlKind::RadioButton, D::IDC_USE_TEXT, text::settings::kUseTextBox, 18, 101, 128, 10},
        {ControlKind::RadioButton, D::IDC_USE_FILE, text::settings::kUseTextFile, 18, 113, 128, 10},
        {ControlKind::GroupBox, wxID_ANY, text::settings::kFontGroup, 152, 77, 110, 50},
        {ControlKind::RadioGroupStart, D::IDC_FIXED_FONT, text::settings::kUseAnsiFixedFont, 158,
         89, 100, 10},
        {ControlKind::RadioButton, D::IDC_VARIABLE_FONT, text::settings::kUseAnsiVariableFont, 158,
         101, 100, 10},
        {ControlKind::Label, wxID_ANY, text::settings::kRecordLimitLabel, 12, 137, 150, 9},
        {ControlKind::Edit, D::IDC_MAX_RECORDS, "", 166, 135, 36, 12},
        {ControlKind::Label, wxID_ANY, text::settings::kValueLengthLimitLabel, 12, 155, 150, 9},
        {ControlKind::Edit, D::IDC_MAX_DATA_LENGTH, "", 166, 153, 36, 12},
        {ControlKind::Icon, D::IDC_ICON, nullptr, 222, 137, 0, 0, 155},
        {ControlKind::DefaultButton, dialogs::kIdOk, text::common::kOk, 30, 185, 60, 14},
        {ControlKind::Button, D::IDC_HELP, text::common::kHelp, 105, 185, 60, 14},
        {ControlKind::Button, dialogs::kIdCancel, text::common::kCancel, 180, 185, 60, 14},
    };
    return table;
}

// Reads a check box or a radio button through one call by trying both types in turn. An ID that is
// neither gives false, so a wrong ID shows up as a setting that is always off, not as a crash.
bool Checked(const dialogs::TemplateDialog& d, int id) {
    if (auto* box = d.ControlAs<wxCheckBox>(id)) return box->GetValue();
    if (auto* radio = d.ControlAs<wxRadioButton>(id)) return radio->GetValue();
    return false;
}

}  // namespace

CSettingsDlg::CSettingsDlg(wxWindow* parent, std::function<void(int)> showHelp)
    : TemplateDialog(parent, text::settings::kCaption, 270, 204), m_showHelp(std::move(showHelp)) {
    // The controls have to exist before the validators below are set, since the pointers from
    // ControlAs are used without a test.
    Build(Template());
    // Digits only. A longer text than the limits allow is taken as typed or pasted and
    // refused at OK with a word, never cut without one.
    for (int id : {int(IDC_MAX_RECORDS), int(IDC_MAX_DATA_LENGTH)})
        ControlAs<wxTextCtrl>(id)->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Without a help function the button does nothing.
            if (m_showHelp) m_showHelp(kHelpTopic);
        },
        WindowId(IDC_HELP));
    Bind(wxEVT_INIT_DIALOG, &CSettingsDlg::OnInitDialog, this);
}

// Touches the members only. The controls take them over at the init event, so a call while the
// dialog is open does not change what the user sees.
void CSettingsDlg::Fill(const Settings& s) {
    autoLoad = s.autoLoad;
    autoSave = s.autoSave;
    autoExecute = s.autoExecute;
    autoShowText = s.autoShowText;
    displayErrors = s.displayErrors;
    outputDevice = s.outputDevice;
    fontType = s.fontType;
    maxRecords = LimitText(s.maxRecords);
    maxDataLength = LimitText(s.maxDataLength);
}

Settings CSettingsDlg::Chosen() const {
    // The values go by position, in the order Settings takes them and not in the order of this
    // class: the two limits come fourth and fifth, and outputDevice stands before autoShowText.
    // Several neighbours are plain int, so two swapped values would still compile.
    return Settings{autoLoad,
                    autoSave,
                    autoExecute,
                    LimitOfText(maxRecords),
                    LimitOfText(maxDataLength),
                    outputDevice,
                    autoShowText,
                    displayErrors,
                    fontType};
}

void CSettingsDlg::OnInitDialog(wxInitDialogEvent&) { TransferDataToWindow(); }

bool CSettingsDlg::TransferDataToWindow() {
    const std::pair<int, int> flags[] = {{IDC_AUTO_LOAD, autoLoad},
                                         {IDC_AUTO_SAVE, autoSave},
                                         {IDC_AUTO_EXECUTE, autoExecute},
                                         {IDC_AUTO_SHOW_TEXT, autoShowText},
                                         {IDC_DISPLAY_ERRORS, displayErrors}};
    // Any value but 0 checks the box, and OK reads it back as 1: a stored 2 becomes 1.
    for (auto [id, value] : flags) ControlAs<wxCheckBox>(id)->SetValue(value != 0);
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    ControlAs<wxTextCtrl>(IDC_MAX_RECORDS)->ChangeValue(FromUtf8(maxRecords));
    ControlAs<wxTextCtrl>(IDC_MAX_DATA_LENGTH)->ChangeValue(FromUtf8(maxDataLength));
    // Another output device checks none of the three.
    const int devices[] = {IDC_USE_LIST, IDC_USE_TEXT, IDC_USE_FILE};
    // The devices count from 1 and the array from 0: outputDevice 2 matches at i = 1 and checks
    // IDC_USE_TEXT.
    for (int i = 0; i < 3; ++i)
        ControlAs<wxRadioButton>(devices[i])->SetValue(outputDevice == i + 1);
    // Every font type other than 1 shows as the variable font and is read back as 0.
    ControlAs<wxRadioButton>(fontType == 1 ? IDC_FIXED_FONT : IDC_VARIABLE_FONT)->SetValue(true);
    return true;
}

bool CSettingsDlg::TransferDataFromWindow() {
    const wxString records = ControlAs<wxTextCtrl>(IDC_MAX_RECORDS)->GetValue();
    const wxString length = ControlAs<wxTextCtrl>(IDC_MAX_DATA_LENGTH)->GetValue();
    // Both texts are checked before the first member is written, so a refusal leaves all members
    // as they were. Five digits for the records, such as "12345", exceed the limit of 4. If the
    // first text is refused the second is not looked at, and the user hears of one field at a
    // time.
    if (!CheckLength(records, kMaxRecordsLimit) || !CheckLength(length, kMaxDataLengthLimit))
        return false;
    autoLoad = Checked(*this, IDC_AUTO_LOAD) ? 1 : 0;
    autoSave = Checked(*this, IDC_AUTO_SAVE) ? 1 : 0;
    autoExecute = Checked(*this, IDC_AUTO_EXECUTE) ? 1 : 0;
    autoShowText = Checked(*this, IDC_AUTO_SHOW_TEXT) ? 1 : 0;
    displayErrors = Checked(*this, IDC_DISPLAY_ERRORS) ? 1 : 0;
    maxRecords = ToUtf8(records);
    maxDataLength = ToUtf8(length);
    // The file button is not asked: 3 is what remains when neither of the others is checked. An
    // outputDevice outside 1 to 3, shown with no button checked, thus becomes 3 at OK unless the
    // user picks list or text.
    if (Checked(*this, IDC_USE_TEXT))
        outputDevice = 2;
    else if (Checked(*this, IDC_USE_LIST))
        outputDevice = 1;
    else
        outputDevice = 3;
    fontType = Checked(*this, IDC_FIXED_FONT) ? 1 : 0;
    return true;
}
