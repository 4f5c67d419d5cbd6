/*
 * Asks for a cancel remark through a modal form and reads it back from the global Param under the
 * CancelRemark key.
 */
#include "screens/CancelBillRemarkHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/base/Pkg.h"

#include <exception>

namespace {

const QString kCancelRemark = QStringLiteral("CancelRemark");

}

void CancelRemark::ToParam(Pkg &param) const
{
    param.Insert(kCancelRemark, text);
}

CancelRemark CancelRemark::FromParam(const Pkg &param)
{
    return {param.GetString(kCancelRemark)};
}

QString AskCancelRemark()
{
    try {
        ShowFormModal(QStringLiteral("TfrmF_CancelBillRemark"));
    } catch (const std::exception &e) {
        LogError(QString::fromStdString(e.what()));
    }
    // Param is read even after a logged exception, so the result is whatever remark Param holds at
    // that point.
    return CancelRemark::FromParam(Param).text;
}
