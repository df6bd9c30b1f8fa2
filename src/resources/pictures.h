// The program's pictures, all drawn here: the toolbar strip, the tree's two icons, the program
// icon and the About box's bitmap. Drawing them costs far less at start-up than loading the
// desktop's icon theme.
#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/brush.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace resources {

// The scales each picture is drawn at: a screen at 1.5 or 2 times gets a picture drawn for its
// pixels, not a small one blown up.
inline constexpr double kPictureScales[] = {1.0, 1.5, 2.0};

// A picture `draw` makes in a `w` x `h` grid, drawn at `scale` times that size (the same shapes,
// pens and letters, larger) with smooth edges on a transparent ground.
template <class Draw>
wxBitmap PaintPicture(int w, int h, Draw draw, double scale = 1.0) {
    const int pw = static_cast<int>(w * scale + 0.5);
    const int ph = static_cast<int>(h * scale + 0.5);
    wxImage image(pw, ph);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), static_cast<std::size_t>(pw) * ph, 0);
    {
        wxGCDC dc(wxGraphicsContext::Create(image));
        dc.SetUserScale(scale, scale);
        draw(dc);
    }
    return wxBitmap(image);
}

// A picture offered at every scale of kPictureScales, `size` pixels at scale 1: `draw(scale)`
// makes the bitmap for one scale, the first time the toolkit asks for it (most screens need
// one scale only, and start-up draws nothing it does not show). A size between or beyond the
// scales is resized from a drawing as the toolkit's bundle of drawn bitmaps would do it.
wxBitmapBundle DrawnOnDemand(wxSize size, std::function<wxBitmap(double scale)> draw);

// The picture at every scale of kPictureScales, for the toolkit to pick the one the window's
// screen needs.
template <class Draw>
wxBitmapBundle PaintPictures(int w, int h, Draw draw) {
    return DrawnOnDemand(wxSize(w, h),
                         [w, h, draw](double scale) { return PaintPicture(w, h, draw, scale); });
}

// Number of pictures on the toolbar strip; button n (separators not counted) takes picture n.
inline constexpr int kToolbarPictureCount = 10;

// Picture `index` of the toolbar strip, drawn `size` pixels square (16, 24 or 32) with
// transparency.
wxBitmap ToolbarPicture(int index, int size = 16);
// The same picture at 16, 24 and 32 pixels.
wxBitmapBundle ToolbarPictures(int index);

// Icon 143 (a server cabinet) and icon 138 (a table), 16 x 16 at `scale`.
wxBitmap ServerCabinetPicture(double scale = 1.0);
wxBitmap TablePicture(double scale = 1.0);
wxBitmapBundle ServerCabinetPictures();
wxBitmapBundle TablePictures();

// Icon 128, the program's icon, at `size` pixels square.
wxBitmap ProgramPicture(int size);
// The program's icon at `size` and the larger sizes of kPictureScales.
wxBitmapBundle ProgramPictures(int size);
// The window's icon in the sizes a desktop asks for.
wxIconBundle ProgramIcons();

// Bitmap 137 of the About box, `width` x `height` at `scale`.
wxBitmap AboutPicture(int width, int height, double scale = 1.0);
wxBitmapBundle AboutPictures(int width, int height);

}  // namespace resources
