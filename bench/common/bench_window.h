// The main window as the window benchmarks drive it: the session open on an SQLite file, the
// frame created, initialised, sized and shown, with its program directory `dir`.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"

namespace bench {

// Null, with the reason on stderr, when the file does not open or the frame cannot be made.
inline CMainFrame* OpenBenchWindow(CBrindlexDoc& doc, const std::string& file,
                                   const std::filesystem::path& dir) {
    if (doc.OpenSession("Provider=SQLite;Data Source=" + file + ";", "", "") != 1) {
        std::fprintf(stderr, "cannot open the database: %s\n", doc.LastOpenError().c_str());
        return nullptr;
    }
    auto* frame = new CMainFrame(doc, dir.string(), (dir / "VONK.HLP").string());
    if (!frame->Create()) return nullptr;
    frame->GetActiveView()->OnInitialUpdate();
    frame->SetSize(1000, 800);
    frame->Show();
    return frame;
}

}  // namespace bench
