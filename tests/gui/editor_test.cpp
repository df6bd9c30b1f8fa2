// The SQL editor: its fixed font is monospace, its colours follow the desktop theme and read
// on a light and a dark page, and Undo brings back what the disconnect emptied.
#include <wx/settings.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <cmath>
#include <string>

#include "dialogs/sql_editor_style.h"
#include "gui_test_support.h"
#include "resources/command_table.h"

using namespace gui_test;
using namespace resources;

namespace {

using EditorTest = MainWindowTest;

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double Contrast(const wxColour& a, const wxColour& b) {
    auto luminance = [](const wxColour& c) {
        auto linear = [](unsigned char v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

const int kSqlStyles[] = {wxSTC_SQL_DEFAULT,   wxSTC_SQL_WORD,        wxSTC_SQL_WORD2,
                          wxSTC_SQL_STRING,    wxSTC_SQL_CHARACTER,   wxSTC_SQL_NUMBER,
                          wxSTC_SQL_COMMENT,   wxSTC_SQL_COMMENTLINE, wxSTC_SQL_OPERATOR,
                          wxSTC_SQL_IDENTIFIER};

TEST_F(EditorTest, TheFixedFontIsMonospaceAndTheVariableOneIsNot) {
    wxStyledTextCtrl* editor = view_->SqlEditor();
    // As the window starts without settings (fixed), then as the Settings command applies
    // either choice.
    for (int fontType : {-1, 0, 1}) {
        SCOPED_TRACE(fontType);
        if (fontType >= 0) view_->ApplyFont(fontType);
        const bool fixed = fontType != 0;
        // The widths the editor itself measures for its text, plain and in the bold keywords.
        for (int style : {static_cast<int>(wxSTC_STYLE_DEFAULT), static_cast<int>(wxSTC_SQL_WORD),
                          static_cast<int>(wxSTC_SQL_STRING)}) {
            const int narrow = editor->TextWidth(style, "iiiiiiiiii");
            const int wide = editor->TextWidth(style, "WWWWWWWWWW");
            if (fixed) {
                EXPECT_EQ(narrow, wide) << "style " << style;
            } else {
                EXPECT_LT(narrow, wide) << "style " << style;
            }
        }
        EXPECT_EQ(editor->StyleGetFont(wxSTC_STYLE_DEFAULT).IsFixedWidth(), fixed);
    }
    // The fixed font keeps the size of the desktop's font.
    EXPECT_EQ(FixedPitchFont().GetPointSize(),
              wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize());
}

TEST_F(EditorTest, ColoursFollowTheThemeAndReadOnLightAndDarkPages) {
    // The editor's page and plain text are the theme's text field colours.
    wxStyledTextCtrl* editor = view_->SqlEditor();
    const wxColour page = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    for (int style : kSqlStyles) {
        EXPECT_EQ(editor->StyleGetBackground(style), page) << style;
    }
    EXPECT_EQ(editor->StyleGetForeground(wxSTC_STYLE_DEFAULT), text);
    wxStyledTextCtrl* result = view_->ResultText();
    EXPECT_EQ(result->StyleGetBackground(wxSTC_STYLE_DEFAULT), page);
    EXPECT_EQ(result->StyleGetForeground(wxSTC_STYLE_DEFAULT), text);

    // Every SQL style reads on a light page and on a dark one.
    struct Page {
        const char* name;
        wxColour background, text;
    };
    const Page pages[] = {{"white", wxColour(255, 255, 255), wxColour(0, 0, 0)},
                          {"light grey", wxColour(240, 240, 240), wxColour(46, 52, 54)},
                          {"dark grey", wxColour(45, 45, 45), wxColour(255, 255, 255)},
                          {"black", wxColour(0, 0, 0), wxColour(238, 238, 236)}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        ColourSqlEditor(editor, p.background, p.text);
        for (int style : kSqlStyles) {
            EXPECT_EQ(editor->StyleGetBackground(style), p.background) << style;
            EXPECT_GE(Contrast(editor->StyleGetForeground(style), p.background), 4.5) << style;
        }
    }
}

TEST_F(EditorTest, UndoBringsBackWhatTheDisconnectEmptied) {
    ConnectSqlite();
    wxStyledTextCtrl* editor = view_->SqlEditor();
    editor->SetText("select 1");
    editor->EmptyUndoBuffer();
    editor->GotoPos(editor->GetLength());
    wxUIActionSimulator sim;
    sim.MouseMove(editor->GetScreenPosition() + wxPoint(editor->GetSize().x - 10, 10));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == editor; }));
    editor->GotoPos(editor->GetLength());
    sim.Text(" + 41");
    ASSERT_TRUE(PumpUntil([&] { return editor->GetText() == "select 1 + 41"; }))
        << editor->GetText();

    SendCommand(ID_DISCONNECT);
    EXPECT_EQ(doc_->m_bConnected, 0);
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_EQ(view_->m_strSql, "");
    // Ctrl+Z in the editor: one step back, to the text as it was before the disconnect.
    sim.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return editor->GetText() == "select 1 + 41"; }))
        << editor->GetText();
    // Edit > Undo once more takes back the typing, as before.
    SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(editor->GetText(), "select 1");
    // A refresh of the view does not put the emptied text back over the restored one.
    view_->UpdateData(false);
    EXPECT_EQ(editor->GetText(), "select 1");
}

}  // namespace
