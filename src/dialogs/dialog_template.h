// Dialogs built from template tables: each control with its kind, id, text and place in dialog
// units, converted with the dialog font's metrics. Buttons 1 and 2 act as OK and Cancel.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/dialog.h>

#include <map>
#include <string>
#include <vector>

namespace dialogs {

enum class ControlKind {
    Label,
    Edit,          // single line, scrolls horizontally
    PasswordEdit,  // typed characters masked
    Button,
    DefaultButton,
    DropDownList,  // a list to pick from; the program keeps its order
    GroupBox,
    Icon,  // `resource` names the picture
    CheckBox,
    TabControl,  // a row of tabs over the rest of its area; tabs are added by the dialog
    // A radio button that starts a group of its own.
    RadioGroupStart,
    // A radio button of the group started before it.
    RadioButton,
};

struct ControlTemplate {
    ControlKind kind;
    int id;  // wxID_ANY for controls without an id
    const char* text;
    int x, y, w, h;  // dialog units; w and h of 0 take the picture's own size
    int resource = 0;
};

// The result of OK and of Cancel, whatever the toolkit reports for Escape or the close box.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The dialog font (the desktop's dialog font) and its conversion of dialog units.
class TemplateDialog : public wxDialog {
  public:
    TemplateDialog(wxWindow* parent, const char* caption, int width, int height);

    // Shows the dialog modally; kIdOk or kIdCancel.
    int RunModal();

    // The control of template id `id`.
    wxWindow* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const {
        return dynamic_cast<T*>(Control(id));
    }
    // The toolkit's id of template id `id` (the same below 32767).
    int WindowId(int id);

  protected:
    // Creates the controls in table order (which is also the tab order).
    void Build(const std::vector<ControlTemplate>& table);
    // The message box of a field longer than its limit; false to keep the dialog open.
    static bool CheckLength(const wxString& text, std::size_t limit);
    // The same for a field of `characters` characters (a password field, read without a copy).
    static bool CheckCharacters(std::size_t characters, std::size_t limit);
    // Text of a control as UTF-8, and back.
    static std::string ToUtf8(const wxString& text);
    static wxString FromUtf8(const std::string& text);

  private:
    static constexpr int kLastToolkitId = 32767;
    std::map<int, int> m_windowIds;
};

// The picture of icon `resource` (135 the program, 143 the server cabinet, 160 the key).
wxBitmapBundle IconPicture(int resource);

}  // namespace dialogs
