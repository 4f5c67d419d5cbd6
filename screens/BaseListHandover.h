#pragma once
#include <QString>

class Pkg;

// The operator whose privileges a list's Copy took (CopyUserID,
// CopyUserName), kept for a Paste in any list later.
struct CopiedOperator {
    QString id;
    QString name;
    void ToParam(Pkg &param) const;
    static CopiedOperator FromParam(const Pkg &param);
};
