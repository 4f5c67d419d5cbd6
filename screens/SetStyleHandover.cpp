/*
 * Writes a StyleRequest into a Pkg and reads it back. The module goes through ModuleRequest's own
 * keys, and the other three go under fixed keys shared by ToParam and FromParam. A missing grid
 * handle reads back as 0.
 */
#include "screens/SetStyleHandover.h"

#include "core/shell/ModuleFormHandover.h"
#include "platform/base/Pkg.h"

namespace {

const QString kStyleField = QStringLiteral("SelectedFieldName");
const QString kStyleLookupField = QStringLiteral("SelectedFKFieldName");
const QString kStyleGrid = QStringLiteral("grdAddress");

}   // namespace

void StyleRequest::ToParam(Pkg &param) const
{
    ModuleRequest{module}.ToParam(param);
    param.Insert(kStyleField, field);
    param.Insert(kStyleLookupField, lookupField);
    param.Insert(kStyleGrid, grid);
}

StyleRequest StyleRequest::FromParam(const Pkg &param)
{
    return {ModuleRequest::FromParam(param).module, param.GetString(kStyleField), param.GetString(kStyleLookupField),
            param.GetValue(kStyleGrid).toLongLong()};
}
