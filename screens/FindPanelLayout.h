#pragma once
#include <QList>
#include <QPoint>
#include <QSize>

// The flow of a find panel's control groups, as a function of sizes only.
// Groups flow left to right in rows of 25 pixels from the top 15, 10 pixels
// apart, wrapping before the find button's width; each editor is centred
// on the label before it.
struct FindControlSize {
    bool label = false;
    QSize size;
};
struct FindGroupSize {
    bool checkBox = false;   // a check box alone: no label, no trailing gap
    QList<FindControlSize> controls;
};

struct FindPanelPlacement {
    QList<QList<QPoint>> positions;   // per group, per control: left and top
    int lastRow = 0;
    QPoint button;
    int height = 0;
    bool visible = false;
};

inline constexpr int kFindGap = 10;
inline constexpr int kFindTop = 15;
inline constexpr int kFindRowPitch = 25;

// hasFindRows: the module has find rows at all (even if none is shown).
FindPanelPlacement PlaceFindGroups(const QList<FindGroupSize> &groups, int panelWidth, QSize buttonSize,
                                   bool hasFindRows);
