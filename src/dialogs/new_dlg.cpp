/*
 * Offers three things to create, each as a picture button beside its text. The template table
 * supplies only the texts and Close; the constructor makes the picture buttons itself, with
 * pictures drawn in code on a 32 by 32 grid. A click stores its number in choice and ends with
 * kIdOk, so the caller reads choice after RunModal; Close and Escape end with kIdCancel and store
 * nothing.
 */
#include "dialogs/new_dlg.h"

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "resources/pictures.h"
#include "text/strings.h"

using dialogs::ControlKind;

namespace {

// The label rows 3, 33 and 64 repeat the y values of the choices in the constructor; a button and
// its text must be moved together.
const std::vector<dialogs::ControlTemplate>& Template() {
    static const std::vector<dialogs::ControlTemplate> table = {
        {ControlKind::Label, wxID_ANY, text::new_dialog::kConnectionChoice, 37, 3, 146, 29},
        {ControlKind::Label, wxID_ANY, text::new_dialog::kTableChoice, 37, 33, 146, 29},
        {ControlKind::Label, wxID_ANY, text::new_dialog::kSqlFileChoice, 37, 64, 146, 29},
        {ControlKind::Button, CNewDlg::IDC_CLOSE, text::common::kClose, 69, 115, 42, 16},
    };
    return table;
}

}  // namespace

wxBitmapBundle NewConnectionPicture() {
    return resources::PaintPictures(32, 32, [](wxDC& dc) {
        // A server cabinet with a plug on its cable.
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
        dc.SetBrush(wxBrush(wxColour(170, 170, 180)));
        dc.DrawRectangle(3, 2, 14, 28);
        dc.SetBrush(wxBrush(wxColour(90, 90, 100)));
        // Draws four slots, at y 5, 10, 15 and 20. The last ends at 23, where the green light of
        // radius 2 around y 25 begins.
        for (int y = 5; y < 22; y += 5) dc.DrawRectangle(5, y, 10, 3);
        dc.SetBrush(wxBrush(wxColour(0, 170, 0)));
        dc.DrawCircle(10, 25, 2);
        dc.SetPen(wxPen(wxColour(30, 30, 30), 2));
        // The cable starts at the cabinet's right edge, 3 + 14 = 17. Its upper end at y 14 lies
        // under the plug body, which is drawn afterwards and covers it.
        dc.DrawLine(17, 20, 22, 20);
        dc.DrawLine(22, 20, 22, 14);
        dc.SetPen(wxPen(wxColour(40, 40, 40)));
        dc.SetBrush(wxBrush(wxColour(60, 60, 60)));
        dc.DrawRoundedRectangle(19, 6, 8, 9, 1);
        dc.SetBrush(wxBrush(wxColour(210, 210, 210)));
        dc.DrawRectangle(20, 2, 2, 4);
        dc.DrawRectangle(24, 2, 2, 4);
    });
}

wxBitmapBundle NewTablePicture() {
    return resources::PaintPictures(32, 32, [](wxDC& dc) {
        // A grid with a coloured header row.
        dc.SetPen(wxPen(wxColour(40, 60, 110)));
        dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
        dc.DrawRectangle(2, 5, 28, 22);
        dc.SetBrush(wxBrush(wxColour(70, 110, 190)));
        dc.DrawRectangle(2, 5, 28, 6);
        // The header ends at 5 + 6 = 11, so lines at 16, 21 and 26 give three rows of 5, the last
        // line falling on the bottom edge of the grid.
        for (int y = 16; y < 27; y += 5) dc.DrawLine(2, y, 30, y);
        dc.DrawLine(11, 5, 11, 27);
        dc.DrawLine(20, 5, 20, 27);
    });
}

wxBitmapBundle NewSqlFilePicture() {
    return resources::PaintPictures(32, 32, [](wxDC& dc) {
        // A page with a folded corner and lines of text.
        dc.SetPen(wxPen(wxColour(60, 60, 60)));
        dc.SetBrush(wxBrush(wxColour(255, 255, 240)));
        wxPoint page[] = {{5, 2}, {21, 2}, {27, 8}, {27, 30}, {5, 30}};
        dc.DrawPolygon(5, page);
        // The polygon already cuts the corner from (21, 2) to (27, 8); these two lines complete
        // the triangle of the fold.
        dc.DrawLine(21, 2, 21, 8);
        dc.DrawLine(21, 8, 27, 8);
        dc.SetPen(wxPen(wxColour(0, 0, 160), 2));
        dc.DrawLine(8, 12, 20, 12);
        dc.SetPen(wxPen(wxColour(150, 40, 0), 2));
        dc.DrawLine(8, 17, 24, 17);
        dc.SetPen(wxPen(wxColour(0, 120, 0), 2));
        dc.DrawLine(8, 22, 18, 22);
        dc.DrawLine(8, 26, 22, 26);
    });
}

CNewDlg::CNewDlg(wxWindow* parent) : TemplateDialog(parent, text::kApplicationTitle, 186, 134) {
    struct Choice {
        int id;
        int value;
        int y;
        wxBitmapBundle picture;
        wxBitmapButton** button;
    };
    // Each row's last entry is the address of the member that receives the new button, so one loop
    // can create and store all three.
    const Choice choices[] = {
        {IDC_NEW_CONNECTION, 0, 3, NewConnectionPicture(), &m_pConnectionButton},
        {IDC_NEW_TABLE, 1, 33, NewTablePicture(), &m_pTableButton},
        {IDC_NEW_SQL_FILE, 2, 64, NewSqlFilePicture(), &m_pSqlFileButton},
    };
    for (const Choice& c : choices) {
        *c.button =
            new wxBitmapButton(this, c.id, c.picture, ConvertDialogToPixels(wxPoint(1, c.y)),
                               ConvertDialogToPixels(wxSize(33, 29)));
        // The handler runs long after this constructor's local array is gone, so it captures a
        // copy of the number and not a reference to c.
        const int value = c.value;
        (*c.button)->Bind(wxEVT_BUTTON, [this, value](wxCommandEvent&) {
            choice = value;
            EndModal(dialogs::kIdOk);
        });
    }
    Build(Template());
    // The buttons come first in the tab order, each before its text.
    m_pTableButton->MoveAfterInTabOrder(m_pConnectionButton);
    m_pSqlFileButton->MoveAfterInTabOrder(m_pTableButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(dialogs::kIdCancel); }, IDC_CLOSE);
    // Escape presses Close: the chooser has no button 2.
    SetEscapeId(IDC_CLOSE);
    Bind(wxEVT_INIT_DIALOG, &CNewDlg::OnInitDialog, this);
}

// Enter right after opening picks a new connection, value 0. The event is not skipped, so the
// default handler's transfer to the window does not run; the dialog has no fields to load.
void CNewDlg::OnInitDialog(wxInitDialogEvent&) {
    m_pConnectionButton->SetDefault();
    m_pConnectionButton->SetFocus();
}
