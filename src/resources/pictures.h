// The program's pictures, all drawn here: the toolbar strip, the tree's two icons, the program
// icon and the About box's bitmap. Drawing them costs far less at start-up than loading the
// desktop's icon theme.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>

namespace resources {

// Pictures are drawn on a key colour that becomes transparent.
inline const wxColour kPictureKey(255, 0, 255);

// A `w` x `h` picture drawn by `draw` on the key colour, with the key made transparent.
template <class Draw>
wxBitmap PaintPicture(int w, int h, Draw draw) {
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(kPictureKey));
        dc.Clear();
        draw(dc);
    }
    wxImage image = bitmap.ConvertToImage();
    image.SetMaskColour(kPictureKey.Red(), kPictureKey.Green(), kPictureKey.Blue());
    return wxBitmap(image);
}

// Number of pictures on the toolbar strip; button n (separators not counted) takes picture n.
inline constexpr int kToolbarPictureCount = 10;

// Picture `index` of the toolbar strip, 16 x 16 with transparency.
wxBitmap ToolbarPicture(int index);

// Icon 143 (a server cabinet) and icon 138 (a table), 16 x 16.
wxBitmap ServerCabinetPicture();
wxBitmap TablePicture();

// Icon 128, the program's icon, at `size` pixels square.
wxBitmap ProgramPicture(int size);
wxIcon ProgramIcon();

// Bitmap 137 of the About box.
wxBitmap AboutPicture(int width, int height);

}  // namespace resources
