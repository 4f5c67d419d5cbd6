#pragma once
#include "members/OpeningBalances.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DBPkg;
class WorkbookSheet;

// The opening-balance imports: one form class under three names, each
// reading a workbook's active sheet into one opening table.

struct OpeningImportKind {
    QString FormClass;
    QString Title;
    QStringList Titles;   // row 1 from column A, exactly as written
    int MinColumns = 0;
    OpeningKind Kind = OpeningKind::Amount;
};
// The family member registered under the class name; null for another name.
const OpeningImportKind *OpeningImportOf(const QString &formClass);
const QList<OpeningImportKind> &OpeningImportKinds();

inline const QString kImportSizeRefusal = QStringLiteral("EXCEL信息不正确，请检查！");
inline const QString kImportTitleRefusal = QStringLiteral(
    "标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！");

// The lookups of a run, each over all the rows at once. A found key maps to
// its ID; a key not found is missing. Null when the lookup failed.
using IdsByKey = QHash<QString, QString>;
struct OpeningLookups {
    // Members by card number and count goods by name, keys as the file has
    // them (trailing blanks already dropped).
    std::function<std::optional<IdsByKey>(const QStringList &codes)> Members;
    std::function<std::optional<IdsByKey>(const QStringList &names)> CountGoods;
};
QString OpeningRowKey(const QString &memberId, const QString &goodsId);
// The lookups on the database through data (the view VIW_T_L_CLIENT_SEL and
// T_L_GOODS_JC), a few hundred keys per query. Card
// numbers and names match without regard to letter case, as the columns do.
OpeningLookups DatabaseLookups(DBPkg *data);

// An amount cell read as exact money rounded half-even to the fen, a times
// or points cell as a whole number; null for anything else, empty included.
std::optional<Currency> OpeningAmountOf(const QString &text);
std::optional<qlonglong> OpeningWholeOf(const QString &text);

struct OpeningImportRun {
    QString Refusal;   // a warning: nothing is to be written
    bool ReadFailed = false;   // a lookup failed: nothing is to be written
    QString Batch;   // empty when no row gave an opening
    int Openings = 0;
    QStringList Failures;   // the rows whose value is no number (FailedCellText)
};
// The sheet's rows as one batch: per opening the kind's saving procedure
// (the member's row kept or a new one), then the kind's reset of the member. A row is skipped when
// its member or goods is unknown; an empty value is 0, and a row whose value
// is text that is no number (no whole number for times and points) fails
// into Failures. A member (and goods) named again replaces the value of the
// earlier row. betweenRows runs before each data row.
OpeningImportRun BuildOpeningImport(const OpeningImportKind &kind, const WorkbookSheet &sheet,
                                    const OpeningLookups &lookups, const std::function<void()> &betweenRows = {});
