#include "core/Utils.h"

#include "core/Globals.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

void AppendLog(const QString &fileName, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    QFile file(ProgramPath(fileName));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = QLatin1Char('[') + DateToStr(now.date()) + QLatin1Char(' ') + TimeToStr(now.time())
                         + QStringLiteral("] ") + text + QLatin1Char('\n');
    file.write(line.toUtf8());
}

bool IsAdminUser()
{
    return AppInfo.GetString(QStringLiteral("UserID")) == QLatin1String("-1");
}

bool IsSafeSqlInput(const QString &text)
{
    static const QStringList denied =
        QStringLiteral("and,delete,or,exec,insert,select,union,update,count,*,join,>,<,'',--,goto,1=1,1=2,1<>1,"
                       "left,right,mid,substring,replace,;,")
            .split(QLatin1Char(','));
    for (const QString &word : denied) {
        if (!word.isEmpty() && text.contains(word, Qt::CaseSensitive))
            return false;
    }
    return true;
}

QString TrimUpper(const QString &text)
{
    return Pkg::KeyOf(text);
}

QString QuotedStr(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
