#pragma once
#include <QString>

class Pkg;

// What the column style dialog (TfrmSetStyle) is opened with: the grid's
// module (ModName), the focused column's style key (SelectedFieldName), the
// lookup column it shows when it shows one (SelectedFKFieldName), and the
// grid itself (grdAddress, a GridView handle).
struct StyleRequest {
    QString module;
    QString field;
    QString lookupField;
    qint64 grid = 0;
    void ToParam(Pkg &param) const;
    static StyleRequest FromParam(const Pkg &param);
};
