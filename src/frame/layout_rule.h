// Where the view's and the structure bar's controls go on every size change of the main
// window: a rule on numbers, free of window code, so that it is tested without a display.
#pragma once

namespace frame_layout {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The rectangles, in pixels, of the controls the frame moves on every size change. W and H
// are the view's client size; the two structure bar controls also take the view's height.
struct MainLayout {
    Rect sqlEditor;   // 1000
    Rect resultList;  // 1002
    Rect resultText;  // 1051, always the result list's rectangle
    Rect infoLabel;   // 1022
    Rect infoBox;     // 1004
    Rect tableInfo;   // 1025
    Rect tableTree;   // 1024
};

MainLayout ComputeLayout(int W, int H, int leftMargin, int structureBarRight);

}  // namespace frame_layout
