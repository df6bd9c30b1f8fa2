// The look of an SQL editor: the view's editor and the SQL file dialog's share it.
#pragma once

class wxFont;
class wxStyledTextCtrl;

// SQL colouring on `editor` in `font`: keywords, types, strings, numbers, comments; no line
// wrapping, no margins but the text, a horizontal scroll bar.
void StyleSqlEditor(wxStyledTextCtrl* editor, const wxFont& font);
