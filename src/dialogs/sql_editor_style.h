// The look of an SQL editor: the view's editor and the SQL file dialog's share it.
#pragma once

class wxColour;
class wxFont;
class wxStyledTextCtrl;

// SQL colouring on `editor` in `font`: keywords, types, strings, numbers, comments; no line
// wrapping, no margins but the text, a horizontal scroll bar. The page and its plain text take
// the desktop theme's colours of a text field, light or dark.
void StyleSqlEditor(wxStyledTextCtrl* editor, const wxFont& font);

// The colours alone: the page `background` with plain text in `text`, and the SQL styles in
// colours that read on that page (darker ones on a light page, lighter ones on a dark page).
void ColourSqlEditor(wxStyledTextCtrl* editor, const wxColour& background, const wxColour& text);

// The page and the plain text of a text field in the desktop theme (the result text box).
void ColourPlainText(wxStyledTextCtrl* editor);

// The font of "Use ANSI fixed font": a monospace face at the size of the desktop's font. The
// toolkit's stock fixed font is the proportional desktop font on this platform.
wxFont FixedPitchFont();
