/*
 * Holds the tree form's decisions, apart from its widgets: which commands a state allows, the
 * parent field's text, whether a parent choice would make a loop, whether a column is locked, and
 * the delete statement, which is built only for a plain module name.
 */
#include "screens/TreeRules.h"

#include "platform/base/SqlLiteral.h"
#include "screens/RecordChecks.h"

#include <QSet>

namespace {

const QString kView = QStringLiteral("view");
const QString kEdit = QStringLiteral("edit");
const QString kNew = QStringLiteral("new");

}   // namespace

TreeCommands TreeCommandsFor(bool open, bool hasRows, const QString &state)
{
    const bool viewing = open && state == kView;
    const bool changing = open && (state == kNew || state == kEdit);
    // Values follow the struct's field order. View mode browses and edits only with rows; new or
    // edit mode saves and enables the editors; a closed set or another state allows nothing.
    return {viewing, viewing && hasRows, changing, changing};
}

QString ParentText(const QString &code, const QString &name)
{
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

QString ParentRefusal(const QHash<QString, QString> &parentOf, const QString &id, const QString &parentId)
{
    if (parentId.isEmpty())
        return {};
    if (parentId == id)
        return QStringLiteral("所属类别不能为自己！");
    // Walk up from the new parent; the visited set stops at any loop already there.
    QSet<QString> visited;
    // For example, with B under A and C under B, making C the parent of A walks C, B, A and is
    // refused.
    for (QString node = parentId; !node.isEmpty() && !visited.contains(node); node = parentOf.value(node)) {
        if (node == id)
            return QStringLiteral("所属类别不能为自己的下级！");
        visited.insert(node);
    }
    return {};
}

bool IsColumnLocked(const QString &p3, const QVariant &value, const QString &state)
{
    return state == kEdit && p3.trimmed().compare(QLatin1String("DISABLEHAVEVALUE"), Qt::CaseInsensitive) == 0
           && value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

QString DeleteTreeRowSql(const QString &module, const QString &id)
{
    if (!IsPlainName(module))
        return {};
    return QStringLiteral("delete from ") + module + QStringLiteral(" where ID=") + QuotedStr(id);
}
