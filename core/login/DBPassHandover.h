#pragma once
#include <QString>

class Pkg;

// What the database password dialog (TfrmF_DBPass) hands back on OK: the
// password typed (InputDBPass).
struct DBPassAnswer {
    QString password;
    void ToParam(Pkg &param) const;
};
