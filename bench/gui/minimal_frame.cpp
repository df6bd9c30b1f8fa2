// The start-up anchor: the smallest program of the same toolkit that shows one frame. It links
// only the toolkit, so nothing of ours slows it.
#include <wx/app.h>
#include <wx/frame.h>

class MinimalApp final : public wxApp {
  public:
    bool OnInit() override {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "MINIMAL FRAME", wxPoint(70, 30), wxSize(500, 500));
        frame->Show();
        frame->Update();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);
