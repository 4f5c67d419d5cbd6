/*
 * Writes a style id into a Pkg parameter under its fixed key and reads PrintSetRequest back;
 * PrintDesignRequest is only ever written.
 */
#include "report/PrintSetHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kPrintSetId = QStringLiteral("PrintSetID");
const QString kPrintId = QStringLiteral("PrintID");

}   // namespace

void PrintSetRequest::ToParam(Pkg &param) const
{
    param.Insert(kPrintSetId, printSetId);
}

PrintSetRequest PrintSetRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kPrintSetId)};
}

void PrintDesignRequest::ToParam(Pkg &param) const
{
    param.Insert(kPrintId, printId);
}
