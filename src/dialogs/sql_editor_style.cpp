#include "dialogs/sql_editor_style.h"

#include <wx/settings.h>
#include <wx/stc/stc.h>

#include "sql/highlight_words.h"

namespace {

// Each SQL style's colour on a light page and on a dark one; both read at a contrast of at
// least 4.5 to 1 on a page of their kind.
struct StyleColour {
    int style;
    wxColour light;
    wxColour dark;
};

const StyleColour kStyleColours[] = {
    {wxSTC_SQL_WORD, wxColour(0, 0, 160), wxColour(130, 170, 255)},
    {wxSTC_SQL_WORD2, wxColour(0, 100, 128), wxColour(90, 200, 220)},
    {wxSTC_SQL_STRING, wxColour(150, 40, 0), wxColour(240, 160, 110)},
    {wxSTC_SQL_CHARACTER, wxColour(150, 40, 0), wxColour(240, 160, 110)},
    {wxSTC_SQL_NUMBER, wxColour(120, 0, 120), wxColour(225, 150, 235)},
    {wxSTC_SQL_COMMENT, wxColour(0, 110, 0), wxColour(130, 200, 130)},
    {wxSTC_SQL_COMMENTLINE, wxColour(0, 110, 0), wxColour(130, 200, 130)},
    {wxSTC_SQL_COMMENTDOC, wxColour(0, 110, 0), wxColour(130, 200, 130)},
};

bool IsDark(const wxColour& colour) { return colour.GetLuminance() < 0.5; }

// The page and the plain text in `background` and `text`, with the caret and the selection
// of the same theme.
void ColourPage(wxStyledTextCtrl* e, const wxColour& background, const wxColour& text) {
    e->StyleSetBackground(wxSTC_STYLE_DEFAULT, background);
    e->StyleSetForeground(wxSTC_STYLE_DEFAULT, text);
    e->StyleClearAll();
    e->SetCaretForeground(text);
    e->SetSelBackground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    e->SetSelForeground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
}

}  // namespace

void ColourSqlEditor(wxStyledTextCtrl* e, const wxColour& background, const wxColour& text) {
    ColourPage(e, background, text);
    const bool dark = IsDark(background);
    for (const StyleColour& c : kStyleColours) {
        e->StyleSetForeground(c.style, dark ? c.dark : c.light);
    }
    e->StyleSetBold(wxSTC_SQL_WORD, true);
    // Operators and identifiers are plain text.
}

void ColourPlainText(wxStyledTextCtrl* e) {
    ColourPage(e, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
               wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

void StyleSqlEditor(wxStyledTextCtrl* e, const wxFont& font) {
    e->SetLexer(wxSTC_LEX_SQL);
    e->SetKeyWords(0, sql::kHighlightedKeywords);
    e->SetKeyWords(1, sql::kHighlightedTypes);
    e->SetWrapMode(wxSTC_WRAP_NONE);
    e->SetMarginWidth(1, 0);
    e->SetUseHorizontalScrollBar(true);
    e->StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
    ColourSqlEditor(e, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                    wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

wxFont FixedPitchFont() {
    const wxFont desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return wxFont(wxFontInfo(desktop.GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
}
