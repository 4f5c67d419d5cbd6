#pragma once
#include <QString>

class Pkg;

// What the member search (TfrmF_SuperFind) hands back on OK: the search's
// criteria as CriteriaToText writes them (SuperSQL).
struct SuperFindAnswer {
    QString criteria;
    void ToParam(Pkg &param) const;
    static SuperFindAnswer FromParam(const Pkg &param);
};

// What the search's save dialog (TfrmF_SaveFilter) hands back on OK: the
// name to save the search under (FilterName).
struct SaveFilterAnswer {
    QString name;
    void ToParam(Pkg &param) const;
    static SaveFilterAnswer FromParam(const Pkg &param);
};
