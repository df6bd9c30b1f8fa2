/*
 * Places the controls at fixed offsets from the edges of the view, so that only some widths,
 * heights and tops follow the window's size.
 */
#include "frame/layout_rule.h"

namespace frame_layout {

MainLayout ComputeLayout(int W, int H, int leftMargin, int structureBarRight) {
    MainLayout l;
    const int viewWidth = W - 5 - leftMargin;
    l.sqlEditor = {leftMargin, 20, viewWidth, 90};
    // With H = 600 the list spans 140 to 500, and the information box below it 535 to 590.
    l.resultList = {leftMargin, 140, viewWidth, H - 240};
    l.resultText = l.resultList;
    l.infoLabel = {leftMargin, H - 85, 140 - leftMargin, 15};
    l.infoBox = {leftMargin, H - 65, viewWidth, 55};
    l.tableInfo = {5, 270, structureBarRight - 5, H - 266};
    l.tableTree = {5, 20, structureBarRight - 5, 220};
    return l;
}

}  // namespace frame_layout
