// The window's looks: the toolbar's pictures are drawn for each size a screen's scale asks for,
// and every control takes the desktop theme's colours, light or dark. The ctest entries
// gui_scale2 (GDK_SCALE=2) and gui_dark (GTK_THEME=Adwaita:dark) run these on such a desktop.
#include <wx/bmpbndl.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/new_table_dlg.h"
#include "dialogs/sql_file_dlg.h"
#include "frame/main_frame.h"
#include "gui_test_support.h"
#include "resources/command_table.h"
#include "resources/pictures.h"
#include "schema/structure_bar.h"
#include "support/test_support.h"
#include "view/brindlex_view.h"
#include "view/result_list.h"

using namespace gui_test;
using namespace resources;

namespace {

using LooksTest = MainWindowTest;

// Whether two bitmaps hold the same pixels, transparency included.
bool SamePixels(const wxBitmap& a, const wxBitmap& b) {
    if (a.GetSize() != b.GetSize()) return false;
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    const std::size_t n = static_cast<std::size_t>(x.GetWidth()) * x.GetHeight();
    if (!std::equal(x.GetData(), x.GetData() + 3 * n, y.GetData())) return false;
    if (x.HasAlpha() != y.HasAlpha()) return false;
    return !x.HasAlpha() || std::equal(x.GetAlpha(), x.GetAlpha() + n, y.GetAlpha());
}

// How many pixels of two same-sized pictures differ by more than a rounding in any channel.
int DifferentPixels(const wxImage& x, const wxImage& y) {
    int count = 0;
    for (int py = 0; py < x.GetHeight(); ++py) {
        for (int px = 0; px < x.GetWidth(); ++px) {
            const int alphaX = x.HasAlpha() ? x.GetAlpha(px, py) : 255;
            const int alphaY = y.HasAlpha() ? y.GetAlpha(px, py) : 255;
            const bool differ =
                std::abs(alphaX - alphaY) > 16 ||
                (alphaX > 16 && (std::abs(x.GetRed(px, py) - y.GetRed(px, py)) > 16 ||
                                 std::abs(x.GetGreen(px, py) - y.GetGreen(px, py)) > 16 ||
                                 std::abs(x.GetBlue(px, py) - y.GetBlue(px, py)) > 16));
            if (differ) ++count;
        }
    }
    return count;
}

double Luminance(const wxColour& c) {
    auto linear = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
}

double Contrast(const wxColour& a, const wxColour& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The theme the test runs in, as the desktop names it: GTK_THEME=Adwaita:dark is dark.
bool DarkThemeAsked() {
    const std::string theme = test_support::Env("GTK_THEME");
    return theme.size() >= 5 && theme.compare(theme.size() - 5, 5, ":dark") == 0;
}

std::string Describe(const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

// A control's page and text: dark with light text in a dark theme, light with dark text in a
// light one, and readable either way.
void ExpectThemeColours(const char* control, const wxColour& page, const wxColour& text) {
    SCOPED_TRACE(control);
    SCOPED_TRACE("page " + Describe(page) + ", text " + Describe(text));
    if (DarkThemeAsked()) {
        EXPECT_LT(Luminance(page), 0.2);
        EXPECT_GT(Luminance(text), 0.5);
    } else {
        EXPECT_GT(Luminance(page), 0.5);
        EXPECT_LT(Luminance(text), 0.2);
    }
    EXPECT_GE(Contrast(page, text), 4.5);
}

void ExpectEditorColours(const char* control, wxStyledTextCtrl* e) {
    ExpectThemeColours(control, e->StyleGetBackground(wxSTC_STYLE_DEFAULT),
                       e->StyleGetForeground(wxSTC_STYLE_DEFAULT));
    // The caret and a selection are seen on that page too.
    EXPECT_GE(Contrast(e->GetCaretForeground(), e->StyleGetBackground(wxSTC_STYLE_DEFAULT)), 3.0)
        << control;
}

TEST_F(LooksTest, TheToolbarOffersEachPictureAtSixteenTwentyFourAndThirtyTwoPixels) {
    wxToolBar* bar = frame_->ToolBar();
    ASSERT_NE(bar, nullptr);
    int picture = 0;
    for (int command : MainToolbar()) {
        if (command == 0) continue;
        SCOPED_TRACE(command);
        const wxToolBarToolBase* tool = bar->FindById(ToWindowId(command));
        ASSERT_NE(tool, nullptr);
        const wxBitmapBundle bundle = tool->GetNormalBitmapBundle();
        ASSERT_TRUE(bundle.IsOk());
        EXPECT_EQ(bundle.GetDefaultSize(), wxSize(16, 16));
        for (int size : {16, 24, 32}) {
            SCOPED_TRACE(size);
            const wxBitmap bitmap = bundle.GetBitmap(wxSize(size, size));
            ASSERT_EQ(bitmap.GetSize(), wxSize(size, size));
            // The drawing made for that size, not another size stretched.
            EXPECT_TRUE(SamePixels(bitmap, ToolbarPicture(picture, size)));
        }
        // A screen at scale 2 asks for 32 pixels and gets the 32 pixel drawing: its pixels are
        // not those of the 16 pixel picture doubled.
        EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(2.0), wxSize(32, 32));
        const wxImage large =
            bundle.GetBitmap(bundle.GetPreferredBitmapSizeAtScale(2.0)).ConvertToImage();
        const wxImage doubled =
            ToolbarPicture(picture, 16).ConvertToImage().Scale(32, 32, wxIMAGE_QUALITY_NEAREST);
        EXPECT_GT(DifferentPixels(large, doubled), 32);
        // Shapes keep their place: the large drawing shrunk back is near the small one.
        EXPECT_LT(DifferentPixels(large.Scale(16, 16, wxIMAGE_QUALITY_BOX_AVERAGE),
                                  ToolbarPicture(picture, 16).ConvertToImage()),
                  16 * 16 / 3);
        ++picture;
    }
    EXPECT_EQ(picture, kToolbarPictureCount);
}

// The pictures are drawn when the toolkit first asks for a size, and give what a bundle of the
// same drawings made beforehand gives: at each scale's size the drawing itself, at any other
// size the same resized one. (Drawn once per size: APictureIsDrawnOnlyAtTheSizesAskedFor.)
TEST_F(LooksTest, APictureDrawnOnDemandGivesThePixelsOfOneDrawnBeforehand) {
    struct Case {
        const char* name;
        wxBitmapBundle onDemand;
        wxVector<wxBitmap> drawn;
    };
    auto three = [](const wxBitmap& one, const wxBitmap& oneAndHalf, const wxBitmap& two) {
        wxVector<wxBitmap> drawn;
        for (const wxBitmap* b : {&one, &oneAndHalf, &two}) drawn.push_back(*b);
        return drawn;
    };
    std::vector<Case> cases;
    for (int picture : {0, 4, 9}) {
        cases.push_back({"toolbar picture", ToolbarPictures(picture),
                         three(ToolbarPicture(picture, 16), ToolbarPicture(picture, 24),
                               ToolbarPicture(picture, 32))});
    }
    cases.push_back(
        {"server cabinet", ServerCabinetPictures(),
         three(ServerCabinetPicture(1.0), ServerCabinetPicture(1.5), ServerCabinetPicture(2.0))});
    cases.push_back({"program", ProgramPictures(32),
                     three(ProgramPicture(32), ProgramPicture(48), ProgramPicture(64))});
    // An odd size, whose scaled sides round.
    cases.push_back({"about band", AboutPictures(37, 101),
                     three(AboutPicture(37, 101, 1.0), AboutPicture(37, 101, 1.5),
                           AboutPicture(37, 101, 2.0))});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxBitmapBundle beforehand = wxBitmapBundle::FromBitmaps(c.drawn);
        EXPECT_EQ(c.onDemand.GetDefaultSize(), beforehand.GetDefaultSize());
        for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
            SCOPED_TRACE(scale);
            EXPECT_EQ(c.onDemand.GetPreferredBitmapSizeAtScale(scale),
                      beforehand.GetPreferredBitmapSizeAtScale(scale));
        }
        const int base = beforehand.GetDefaultSize().y;
        for (int height :
             {base, base * 5 / 4, base * 3 / 2, base * 7 / 4, base * 2, base * 3, base / 2}) {
            SCOPED_TRACE(height);
            const wxSize size(beforehand.GetDefaultSize().x * height / base, height);
            // A bundle of the drawings, fresh for each size: the toolkit's own bundle keeps the
            // sizes it made, and grows a later size from one of them.
            EXPECT_TRUE(SamePixels(c.onDemand.GetBitmap(size),
                                   wxBitmapBundle::FromBitmaps(c.drawn).GetBitmap(size)));
        }
    }
}

TEST_F(LooksTest, APictureIsDrawnOnlyAtTheSizesAskedFor) {
    std::vector<double> drawnAt;
    const wxBitmapBundle bundle = DrawnOnDemand(wxSize(16, 16), [&](double scale) {
        drawnAt.push_back(scale);
        return ToolbarPicture(0, static_cast<int>(16 * scale + 0.5));
    });
    EXPECT_TRUE(bundle.IsOk());
    EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(2.0), wxSize(32, 32));
    EXPECT_TRUE(drawnAt.empty());
    bundle.GetBitmap(wxSize(16, 16));
    bundle.GetBitmap(wxSize(16, 16));
    EXPECT_EQ(drawnAt, std::vector<double>({1.0}));
    // A size between two scales is the larger drawing shrunk; a larger one is grown from one.
    bundle.GetBitmap(wxSize(20, 20));
    bundle.GetBitmap(wxSize(48, 48));
    bundle.GetBitmap(wxSize(32, 32));
    EXPECT_EQ(drawnAt, std::vector<double>({1.0, 1.5, 2.0}));
}

TEST_F(LooksTest, TheWindowTakesThePicturesDrawnForItsScreensScale) {
    wxToolBar* bar = frame_->ToolBar();
    const double scale = bar->GetDPIScaleFactor();
    // Run by gui_scale2 at 2; by the plain run at 1.
    const std::string asked = test_support::Env("GDK_SCALE");
    if (!asked.empty()) {
        EXPECT_EQ(scale, std::stod(asked));
    }
    const int side = static_cast<int>(16 * scale + 0.5);
    int picture = 0;
    for (int command : MainToolbar()) {
        if (command == 0) continue;
        SCOPED_TRACE(command);
        const wxBitmap shown =
            bar->FindById(ToWindowId(command))->GetNormalBitmapBundle().GetBitmapFor(bar);
        EXPECT_EQ(shown.GetSize(), wxSize(side, side));
        EXPECT_TRUE(SamePixels(shown, ToolbarPicture(picture++, side)));
    }
    // The tree's two pictures, too.
    wxTreeCtrl* tree = frame_->StructureBar()->Tree();
    ASSERT_TRUE(tree->HasImages());
    const wxBitmap cabinet = tree->GetImageBitmapFor(tree, 0);
    EXPECT_EQ(cabinet.GetSize(), wxSize(side, side));
    EXPECT_TRUE(SamePixels(cabinet, ServerCabinetPicture(scale)));
    EXPECT_TRUE(SamePixels(tree->GetImageBitmapFor(tree, 1), TablePicture(scale)));
    // The window's icon comes in the sizes a desktop asks for.
    const wxIconBundle icons = frame_->GetIcons();
    for (int size : {16, 32, 48})
        EXPECT_TRUE(icons.GetIcon(size, wxIconBundle::FALLBACK_NONE).IsOk()) << size;
}

TEST_F(LooksTest, EveryControlTakesTheThemesColours) {
    if (DarkThemeAsked()) {
        ASSERT_TRUE(wxSystemSettings::GetAppearance().IsDark());
    }
    ExpectEditorColours("SQL editor", view_->SqlEditor());
    ExpectEditorColours("result text box", view_->ResultText());
    ExpectThemeColours("Extended information box",
                       view_->InfoBox()->StyleGetBackground(wxSTC_STYLE_DEFAULT),
                       view_->InfoBox()->StyleGetForeground(wxSTC_STYLE_DEFAULT));
    // The lists and the tree draw themselves in the colours they report.
    CResultList* list = view_->ResultList();
    ExpectThemeColours("result list", list->GetBackgroundColour(), list->GetForegroundColour());
    wxTreeCtrl* tree = frame_->StructureBar()->Tree();
    ExpectThemeColours("tree", tree->GetBackgroundColour(), tree->GetForegroundColour());
    wxListCtrl* columns = frame_->StructureBar()->TableInfo();
    ExpectThemeColours("column list", columns->GetBackgroundColour(),
                       columns->GetForegroundColour());
    ExpectThemeColours("history list", wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX),
                       wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    // The dialogs' editor and column list.
    {
        CSqlFileDlg dialog(frame_);
        dialog.InitDialog();  // as on showing
        ExpectEditorColours("SQL file dialog", dialog.m_pEditor);
    }
    {
        CNewTableDlg dialog(frame_);
        auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(CNewTableDlg::IDC_COLUMN_LIST));
        ASSERT_NE(list, nullptr);
        ExpectThemeColours("column definitions", list->GetBackgroundColour(),
                           list->GetForegroundColour());
    }
}

TEST_F(LooksTest, TheEditorsFollowTheThemeWhenItChanges) {
    wxStyledTextCtrl* editor = view_->SqlEditor();
    wxStyledTextCtrl* info = view_->InfoBox();
    // Coloured as if the other theme had been on at start-up, then told of the change.
    const wxColour other = DarkThemeAsked() ? *wxWHITE : *wxBLACK;
    editor->StyleSetBackground(wxSTC_STYLE_DEFAULT, other);
    info->StyleSetBackground(wxSTC_STYLE_DEFAULT, other);
    wxSysColourChangedEvent changed;
    changed.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(changed);
    const wxColour page = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_EQ(editor->StyleGetBackground(wxSTC_STYLE_DEFAULT), page);
    EXPECT_EQ(editor->StyleGetBackground(wxSTC_SQL_WORD), page);
    EXPECT_EQ(info->StyleGetBackground(wxSTC_STYLE_DEFAULT), page);
}

// What the window looks like in the theme and at the scale of this run, for a person to look at.
TEST_F(LooksTest, Screenshot) {
    ConnectSqlite();
    RunOnConnection("create table items(id integer primary key, name text, price real)");
    RunOnConnection("insert into items values (1, 'spade', 12.5), (2, 'rake', null)");
    SendCommand(ID_REFRESH_TABLES);
    ExecuteInEditor("select * from items -- the tools\nwhere price > 0 or name = 'rake'");
    PumpUntil([&] { return view_->ResultList()->GetItemCount() == 2; });
    frame_->Raise();
    std::string name = "looks";
    if (!test_support::Env("GDK_SCALE").empty()) name += "-scale" + test_support::Env("GDK_SCALE");
    if (DarkThemeAsked()) name += "-dark";
    EXPECT_FALSE(WriteScreenshot(name + ".png").empty());
}

}  // namespace
