/*
 * Formats the messages an import shows for rows it rejected: a cell's place and reason, and a
 * closing summary capped at a readable length.
 */
#include "platform/office/ImportFailure.h"

namespace {

// A message box stays readable with this many lines.
constexpr int kShownFailures = 20;

}   // namespace

QString ColumnLetters(int column)
{
    QString letters;
    // Bijective base 26. For example, 28 gives (27)%26 → 'B', then rest 1 gives 'A', which is
    // "AB". A column of 0 or less gives an empty text.
    for (int rest = column; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + (rest - 1) % 26));
    return letters;
}

QString FailedCellText(int row, int column, const QString &title, const QString &text, const QString &reason)
{
    // The column title, in full-width parentheses, appears only when one is given.
    const QString named = title.isEmpty() ? QString() : QStringLiteral("（") + title + QStringLiteral("）");
    return QStringLiteral("行号：") + QString::number(row) + QStringLiteral("，列：") + ColumnLetters(column) + named
           + QStringLiteral("，内容：") + text + QStringLiteral("，原因：") + reason;
}

QString WithFailedRows(const QString &done, const QStringList &failures)
{
    if (failures.isEmpty())
        return done;
    QString text = done + QStringLiteral("\n以下行未导入：\n")
                   + failures.mid(0, kShownFailures).join(QLatin1Char('\n'));
    // A longer list shows only its first 20 rows, followed by the total count.
    if (failures.size() > kShownFailures)
        text += QStringLiteral("\n……共") + QString::number(failures.size()) + QStringLiteral("行未导入");
    return text;
}
