/*
 * Computes where a find panel's controls go from their sizes alone. Groups are taken in order, and
 * each is put one gap right of the previous group. A group moves to a new row when it and the find
 * button no longer fit the panel's width. PlaceGroup then sets each control's left and top within
 * that row. The button goes right of the widest row, and the panel height follows the number of
 * rows.
 */
#include "screens/FindPanelLayout.h"

#include <algorithm>

namespace {

int GroupWidth(const FindGroupSize &group)
{
    int width = 0;
    for (const FindControlSize &control : group.controls)
        width += control.size.width();
    return width;
}

bool Wraps(const FindGroupSize &group, int right, int panelWidth, int buttonWidth)
{
    // The group fits only if the button, the current right edge, a gap, the group and its trailing
    // gap all fit. Example: button 75, right 300, a labelled group 200 wide gives 75 + 300 + 10 +
    // 200 + 10 = 595, so a 590-wide panel wraps.
    const int needed = buttonWidth + right + kFindGap + GroupWidth(group) + (group.checkBox ? 0 : kFindGap);
    return needed > panelWidth;
}

// Tops and lefts of one group starting at left on the row's top.
QList<QPoint> PlaceGroup(const FindGroupSize &group, int left, int rowTop)
{
    QList<QPoint> positions;
    int labelTop = rowTop;
    int labelHeight = 0;
    int firstEditorTop = -1;
    for (const FindControlSize &control : group.controls) {
        int top = rowTop;
        if (control.label) {
            labelHeight = control.size.height();
        } else if (!group.checkBox) {
            // The first editor is centred on the label's height. With a label 12 high, an editor
            // 21 high and row top 15, the top is 15 - (21 - 12) / 2 = 11. Later editors of the
            // group share that top, and a check box group keeps the row top.
            top = firstEditorTop >= 0 ? firstEditorTop : labelTop - (control.size.height() - labelHeight) / 2;
            if (firstEditorTop < 0)
                firstEditorTop = top;
        }
        positions << QPoint(left, top);
        left += control.size.width();
    }
    return positions;
}

}   // namespace

FindPanelPlacement PlaceFindGroups(const QList<FindGroupSize> &groups, int panelWidth, QSize buttonSize,
                                   bool hasFindRows)
{
    FindPanelPlacement placement;
    int right = 0;
    int widest = 0;
    for (const FindGroupSize &group : groups) {
        int left = right + kFindGap;
        if (Wraps(group, right, panelWidth, buttonSize.width())) {
            ++placement.lastRow;
            left = kFindGap;
        }
        // A row's top is lastRow * 25 + 15, so the third row (lastRow 2) starts at 65.
        placement.positions << PlaceGroup(group, left, placement.lastRow * kFindRowPitch + kFindTop);
        right = left + GroupWidth(group);
        widest = std::max(widest, right);
    }
    // The button is centred on a 12-pixel line on the first row, whatever row the groups end on. A
    // button 25 high gets top 15 - 13 / 2 = 9.
    placement.button = QPoint(widest + kFindGap, kFindTop - (buttonSize.height() - 12) / 2);
    placement.visible = !groups.isEmpty();
    // One row gives 2 * 15 + 25 - 10 = 45. A module without find rows keeps only the top margin of
    // 15.
    placement.height = hasFindRows ? 2 * kFindTop + (placement.lastRow + 1) * kFindRowPitch - kFindGap : kFindTop;
    return placement;
}
