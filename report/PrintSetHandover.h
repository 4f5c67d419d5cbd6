#pragma once
#include <QString>

class Pkg;

// The print style editor (TfrmF_PrintSetEdit) edits the style PrintSetID,
// a new one when it is empty.
struct PrintSetRequest {
    QString printSetId;
    void ToParam(Pkg &param) const;
    static PrintSetRequest FromParam(const Pkg &param);
};

// The style the print style manager last opened the designer on (PrintID).
struct PrintDesignRequest {
    QString printId;
    void ToParam(Pkg &param) const;
};
