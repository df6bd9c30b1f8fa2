// The frame's templates (the view, the SQL history bar, the database structure bar) are laid
// out in dialog units of their 8-point font, whose base units are 6 x 13 pixels; the layout
// rule's fixed pixel positions were made for exactly these metrics, so the templates convert
// with them rather than with the desktop font's.
#pragma once

#include <wx/gdicmn.h>

inline int DialogXToPixels(int x) { return (x * 6 + 2) / 4; }
inline int DialogYToPixels(int y) { return (y * 13 + 4) / 8; }
inline wxPoint DialogUnitsToPixels(int x, int y) {
    return wxPoint(DialogXToPixels(x), DialogYToPixels(y));
}
inline wxSize DialogSizeToPixels(int w, int h) {
    return wxSize(DialogXToPixels(w), DialogYToPixels(h));
}
