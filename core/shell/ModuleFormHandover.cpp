/*
 * Writes and reads the Pkg keys that tell a window which module, record or row to show. Each
 * ToParam writes its fields, and the matching FromParam reads them back from the same keys.
 * RecordRequest, RowRequest and HandBackRecordId all share SelID, so a saved record's ID handed
 * back overwrites the ID that was requested.
 */
#include "core/shell/ModuleFormHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kModule = QStringLiteral("ModName");
const QString kRecordId = QStringLiteral("SelID");
const QString kRowName = QStringLiteral("SelName");

}   // namespace

void ModuleRequest::ToParam(Pkg &param) const
{
    param.Insert(kModule, module);
}

ModuleRequest ModuleRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kModule)};
}

void RecordRequest::ToParam(Pkg &param) const
{
    param.Insert(kModule, module);
    param.Insert(kRecordId, recordId);
}

RecordRequest RecordRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kModule), param.GetString(kRecordId)};
}

void HandBackRecordId(Pkg &param, const QString &recordId)
{
    param.Insert(kRecordId, recordId);
}

void RowRequest::ToParam(Pkg &param) const
{
    param.Insert(kRecordId, id);
    param.Insert(kRowName, name);
}

RowRequest RowRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kRecordId), param.GetString(kRowName)};
}
