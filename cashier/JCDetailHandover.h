#pragma once
#include <QString>

class Pkg;

// The package top-up whose goods TfrmF_JCDetail lists (MID), handed by the
// package report's detail.
struct JCDetailRequest {
    QString billId;
    void ToParam(Pkg &param) const;
    static JCDetailRequest FromParam(const Pkg &param);
};
