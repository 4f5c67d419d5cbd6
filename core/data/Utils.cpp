/*
 * Small login helpers: an admin test on the current operator, a substring deny-list check on typed
 * text, and a key normaliser that hands its work to Pkg::KeyOf.
 */
#include "core/data/Utils.h"

#include "core/data/Globals.h"
#include "platform/base/SystemRows.h"

#include <QStringList>

bool IsAdminUser()
{
    return IsShippedAdministrator(CurrentOperatorId());
}

bool IsSafeSqlInput(const QString &text)
{
    static const QStringList denied =
        QStringLiteral("and,delete,or,exec,insert,select,union,update,count,*,join,>,<,'',--,goto,1=1,1=2,1<>1,"
                       "left,right,mid,substring,replace,;,")
            .split(QLatin1Char(','));
    for (const QString &word : denied) {
        // The list ends with a comma, so split yields an empty last word; it is skipped here.
        if (!word.isEmpty() && text.contains(word, Qt::CaseSensitive))
            return false;
    }
    return true;
}

QString TrimUpper(const QString &text)
{
    return Pkg::KeyOf(text);
}
