/*
 * Paints pictures with code. The drawing functions work in the coordinates of a small grid and are
 * handed, with the size of that grid, to PaintPicture for one scale or to PaintPictures for a
 * bundle. DrawnPictures serves bundles whose drawing function takes the scale itself: it calls
 * that function when a size is first wanted and answers later requests from kept_.
 */
#include "resources/pictures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace resources {
namespace {

// The bitmaps of one picture, drawn when first asked for and kept.
class DrawnPictures final : public wxBitmapBundleImpl {
  public:
    // The drawing function is called long after construction, so whatever it captures must live as
    // long as the bundle.
    DrawnPictures(wxSize size, std::function<wxBitmap(double)> draw)
        : size_(size), draw_(std::move(draw)) {}

    wxSize GetDefaultSize() const override { return size_; }

    wxSize GetPreferredBitmapSizeAtScale(double scale) const override {
        // The toolkit's helper makes the choice by walking the scales that GetNextAvailableScale
        // reports.
        return DoGetPreferredSize(scale);
    }

    wxBitmap GetBitmap(const wxSize& size) override {
        // The height alone identifies a bitmap, so requests must keep the picture's proportions:
        // asked for 20 x 16, this returns a kept 16 x 16 bitmap.
        for (const Kept& kept : kept_) {
            if (kept.bitmap.GetHeight() == size.y) return kept.bitmap;
        }
        // A scale of its own is drawn; another size is made from the nearest larger drawing,
        // which is better shrunk than grown, or when none is larger grown from the drawing
        // the toolkit picks (one that grows by a whole factor, if there is one).
        std::size_t from = std::size(kPictureScales);
        // The first scale tall enough is the nearest one only while kPictureScales is in rising
        // order.
        for (std::size_t i = 0; i < std::size(kPictureScales); ++i) {
            if (SizeAt(i).y >= size.y) {
                from = i;
                break;
            }
        }
        if (from == std::size(kPictureScales)) from = GetIndexToUpscale(size);
        wxBitmap drawn = Drawn(from);
        if (drawn.GetHeight() == size.y) return drawn;
        wxBitmap::Rescale(drawn, size);
        // Marked as not drawn, so that Drawn does not take this resized copy as the source of
        // another resize and lose sharpness twice.
        kept_.push_back({drawn, false});
        return drawn;
    }

  protected:
    // The scale a drawing's pixels give, as for a bundle of drawn bitmaps.
    double GetNextAvailableScale(std::size_t& i) const override {
        if (i >= std::size(kPictureScales)) return 0.0;
        // Worked back from the rounded height, so that it agrees with the real bitmap: a height of
        // 17 at scale 1.25 is 21.25, kept as 21, and 21 / 17 gives about 1.235. The index moves on
        // for the toolkit's next call; 0.0 above ends its walk.
        return static_cast<double>(SizeAt(i++).y) / size_.y;
    }

  private:
    struct Kept {
        wxBitmap bitmap;
        bool drawn;  // at one of the scales, not resized from another
    };

    wxSize SizeAt(std::size_t i) const {
        const double scale = kPictureScales[i];
        return wxSize(static_cast<int>(size_.x * scale + 0.5),
                      static_cast<int>(size_.y * scale + 0.5));
    }

    // The drawing function must return a bitmap of the height SizeAt gives. One of another height
    // would be kept but not found again, and each call would draw and keep one more.
    wxBitmap Drawn(std::size_t i) {
        const int height = SizeAt(i).y;
        for (const Kept& kept : kept_) {
            if (kept.drawn && kept.bitmap.GetHeight() == height) return kept.bitmap;
        }
        const wxBitmap bitmap = draw_(kPictureScales[i]);
        kept_.push_back({bitmap, true});
        return bitmap;
    }

    wxSize size_;
    std::function<wxBitmap(double)> draw_;
    std::vector<Kept> kept_;
};

// The toolbar's pictures sit on a light toolbar or a dark one: their lines are in middle tones
// that read on both.
void Plug(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(150, 150, 155)));
    dc.SetBrush(wxBrush(wxColour(150, 150, 155)));
    dc.DrawRectangle(1, 5, 3, 2);  // prongs
    dc.DrawRectangle(1, 9, 3, 2);
    dc.SetPen(wxPen(wxColour(50, 50, 50)));
    dc.SetBrush(wxBrush(wxColour(140, 140, 150)));
    dc.DrawRoundedRectangle(4, 3, 6, 10, 1);  // body
    dc.SetPen(wxPen(wxColour(120, 120, 120), 2));
    dc.DrawLine(10, 8, 13, 8);  // cable
    dc.DrawLine(13, 8, 13, 14);
}

void CableCutter(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(120, 120, 120), 2));
    dc.DrawLine(0, 8, 6, 8);  // the cut cable
    dc.DrawLine(10, 8, 16, 8);
    dc.SetPen(wxPen(wxColour(210, 30, 30), 2));
    dc.DrawLine(4, 1, 12, 13);  // the two blades
    dc.DrawLine(12, 1, 4, 13);
    dc.SetBrush(wxBrush(wxColour(210, 30, 30)));
    dc.DrawCircle(3, 14, 2);
    dc.DrawCircle(13, 14, 2);
}

void OpenFolder(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(120, 90, 0)));
    dc.SetBrush(wxBrush(wxColour(230, 190, 60)));
    dc.DrawRectangle(1, 4, 12, 10);
    wxPoint flap[] = {{3, 7}, {15, 7}, {13, 14}, {1, 14}};
    dc.SetBrush(wxBrush(wxColour(250, 220, 100)));
    // The flap covers the folder's back from y 7 down and leans to the right, which makes the
    // folder look open.
    dc.DrawPolygon(4, flap);
}

void Diskette(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(30, 40, 90)));
    dc.SetBrush(wxBrush(wxColour(60, 90, 190)));
    dc.DrawRectangle(1, 1, 14, 14);
    dc.SetBrush(wxBrush(wxColour(230, 230, 230)));
    dc.DrawRectangle(4, 1, 8, 5);  // shutter
    dc.SetBrush(wxBrush(*wxWHITE));
    dc.DrawRectangle(3, 9, 10, 6);  // label
}

void Play(wxDC& dc) {
    wxPoint triangle[] = {{3, 1}, {14, 8}, {3, 15}};
    dc.SetPen(wxPen(wxColour(0, 100, 0)));
    dc.SetBrush(wxBrush(wxColour(0, 180, 0)));
    dc.DrawPolygon(3, triangle);
}

void Scissors(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(130, 130, 130), 2));
    dc.DrawLine(5, 1, 10, 10);
    dc.DrawLine(11, 1, 6, 10);
    // Without a fill the handles are rings; a filled circle would cover the lower ends of the
    // blades.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(40, 100, 230), 2));
    dc.DrawCircle(4, 12, 3);
    dc.DrawCircle(12, 12, 3);
}

void TwoPages(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(*wxWHITE));
    dc.DrawRectangle(1, 1, 9, 11);
    // Filled and drawn second, this page hides the part of the first that lies behind it.
    dc.DrawRectangle(6, 4, 9, 11);
    dc.SetPen(wxPen(wxColour(120, 120, 160)));
    for (int y = 7; y <= 12; y += 2) dc.DrawLine(8, y, 13, y);
}

void Clipboard(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(90, 60, 20)));
    dc.SetBrush(wxBrush(wxColour(170, 120, 60)));
    dc.DrawRectangle(1, 2, 11, 13);
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    dc.DrawRectangle(4, 1, 5, 3);  // clip
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(*wxWHITE));
    dc.DrawRectangle(6, 6, 9, 9);  // page
}

void HelpBook(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(60, 0, 80)));
    dc.SetBrush(wxBrush(wxColour(130, 40, 170)));
    dc.DrawRectangle(2, 1, 12, 14);
    dc.SetPen(wxPen(*wxWHITE));
    dc.DrawLine(4, 1, 4, 15);  // spine
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawText("?", 7, 3);
}

void QuestionMark(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(150, 110, 0)));
    dc.SetBrush(wxBrush(wxColour(255, 215, 0)));
    dc.DrawCircle(8, 8, 7);
    // The mark itself: a hook and a dot.
    dc.SetPen(wxPen(wxColour(60, 40, 0), 2));
    // An arc runs counter-clockwise from its first point to its second, here from (10, 6) over the
    // top to (6, 6) around (8, 6). With the points swapped it would be the lower half.
    dc.DrawArc(10, 6, 6, 6, 8, 6);
    dc.DrawLine(10, 6, 8, 9);
    dc.DrawLine(8, 9, 8, 10);
    dc.DrawPoint(8, 12);
    dc.DrawLine(8, 12, 8, 13);
}

void ServerCabinet(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(40, 40, 40)));
    dc.SetBrush(wxBrush(wxColour(150, 150, 160)));
    dc.DrawRectangle(3, 0, 10, 16);
    // Three bays, at y 2, 6 and 10, each with a green lamp near its right end.
    for (int y = 2; y <= 10; y += 4) {
        dc.SetBrush(wxBrush(wxColour(90, 90, 100)));
        dc.DrawRectangle(5, y, 6, 3);
        dc.SetPen(wxPen(wxColour(0, 200, 0)));
        dc.DrawPoint(10, y + 1);
        // Without the dark pen back, the next bay would be outlined in the lamp's green.
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
    }
}

void Table(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(40, 60, 110)));
    dc.SetBrush(wxBrush(*wxWHITE));
    dc.DrawRectangle(1, 2, 14, 12);
    dc.SetBrush(wxBrush(wxColour(70, 110, 190)));
    dc.DrawRectangle(1, 2, 14, 4);  // header row
    // Row lines at y 9 and 12; the frame's lower edge is at 13.
    for (int y = 9; y < 14; y += 3) dc.DrawLine(1, y, 15, y);
    dc.DrawLine(6, 2, 6, 14);
    dc.DrawLine(10, 2, 10, 14);
}

// On a 32 x 32 grid: a database drum with a lightning bolt, as the program talks to data
// sources.
void Program(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(20, 50, 90), 2));
    dc.SetBrush(wxBrush(wxColour(60, 120, 200)));
    dc.DrawRectangle(5, 7, 22, 19);
    // This ellipse and the lid below each cover a straight edge of the rectangle, which gives the
    // drum its round ends, so the rectangle has to come first.
    dc.DrawEllipse(5, 21, 22, 8);
    dc.SetBrush(wxBrush(wxColour(120, 180, 240)));
    dc.DrawEllipse(5, 3, 22, 8);
    wxPoint bolt[] = {{18, 10}, {12, 19}, {16, 19}, {13, 27}, {21, 16}, {17, 16}};
    dc.SetPen(wxPen(wxColour(120, 80, 0)));
    dc.SetBrush(wxBrush(wxColour(255, 210, 0)));
    dc.DrawPolygon(6, bolt);
}

// A tall band from deep blue to light blue, with drums stacked like the tables of a database.
void AboutBand(wxDC& dc, int width, int height) {
    dc.GradientFillLinear(wxRect(0, 0, width, height), wxColour(10, 30, 90),
                          wxColour(110, 170, 230), wxSOUTH);
    // A band 100 wide and 200 high has drums 84 wide, starting at y 12 and 60 apart: 12, 72 and
    // 132 are drawn, while 192 fails the test since 192 + 42 + 10 is past the height. The minimum
    // of 8 keeps the drum's size positive in a very narrow band.
    const int drum = std::max(8, width - 16);
    for (int y = 12; y + drum / 2 + 10 < height; y += drum / 2 + 18) {
        dc.SetPen(wxPen(wxColour(230, 240, 255)));
        dc.SetBrush(wxBrush(wxColour(60, 120, 200)));
        dc.DrawRectangle(8, y + drum / 8, drum, drum / 3);
        dc.DrawEllipse(8, y + drum / 3, drum, drum / 4);
        dc.SetBrush(wxBrush(wxColour(150, 200, 250)));
        dc.DrawEllipse(8, y, drum, drum / 4);
    }
}

using Drawing = void (*)(wxDC&);
// Indexed by toolbar button, separators not counted, so the order must follow MainToolbar. If
// kToolbarPictureCount grows without a new drawing here, the last entries are null pointers and
// the code still compiles.
const Drawing kDrawings[kToolbarPictureCount] = {
    Plug,     CableCutter, OpenFolder, Diskette, Play,
    Scissors, TwoPages,    Clipboard,  HelpBook, QuestionMark,
};

}  // namespace

wxBitmapBundle DrawnOnDemand(wxSize size, std::function<wxBitmap(double scale)> draw) {
    // The bundle takes ownership of the new object and frees it with its last reference.
    return wxBitmapBundle::FromImpl(new DrawnPictures(size, std::move(draw)));
}

wxBitmap ToolbarPicture(int index, int size) {
    if (index < 0 || index >= kToolbarPictureCount) return wxBitmap();
    // The size is in pixels: 24 on the 16-unit grid is a scale of 1.5.
    return PaintPicture(16, 16, kDrawings[index], size / 16.0);
}

wxBitmapBundle ToolbarPictures(int index) {
    if (index < 0 || index >= kToolbarPictureCount) return wxBitmapBundle();
    return PaintPictures(16, 16, kDrawings[index]);
}

wxBitmap ServerCabinetPicture(double scale) { return PaintPicture(16, 16, ServerCabinet, scale); }
wxBitmap TablePicture(double scale) { return PaintPicture(16, 16, Table, scale); }
wxBitmapBundle ServerCabinetPictures() { return PaintPictures(16, 16, ServerCabinet); }
wxBitmapBundle TablePictures() { return PaintPictures(16, 16, Table); }

wxBitmap ProgramPicture(int size) { return PaintPicture(32, 32, Program, size / 32.0); }

wxBitmapBundle ProgramPictures(int size) {
    return DrawnOnDemand(wxSize(size, size), [size](double scale) {
        // Rounded as in SizeAt, so that the size asked for is the one DrawnPictures looks up: 48
        // at scale 1.5 gives 72.
        return ProgramPicture(static_cast<int>(size * scale + 0.5));
    });
}

wxIconBundle ProgramIcons() {
    wxIconBundle icons;
    // Each icon size is a drawing of its own, not a resized one, so the lines stay clear at 16
    // pixels.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(ProgramPicture(size));
        icons.AddIcon(icon);
    }
    return icons;
}

wxBitmap AboutPicture(int width, int height, double scale) {
    // The band is laid out from the unscaled width and height, so it has the same number of drums
    // at every scale.
    return PaintPicture(
        width, height, [width, height](wxDC& dc) { AboutBand(dc, width, height); }, scale);
}

wxBitmapBundle AboutPictures(int width, int height) {
    return PaintPictures(width, height,
                         [width, height](wxDC& dc) { AboutBand(dc, width, height); });
}

}  // namespace resources
