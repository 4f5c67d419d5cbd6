#pragma once
#include <QString>

class Pkg;

// What the cancel remark dialog (TfrmF_CancelBillRemark) hands back in
// CancelRemark: emptied when it opens, the typed remark on OK.
struct CancelRemark {
    QString text;
    void ToParam(Pkg &param) const;
    static CancelRemark FromParam(const Pkg &param);
};

// Asks for the remark of a bill being cancelled. The cancellation goes on
// however the dialog closed, so a dialog that cannot open is only logged.
QString AskCancelRemark();
