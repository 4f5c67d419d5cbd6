/*
 * Plain rules of the edit form: the cell geometry of 80-pixel labels beside 150 by 20 editors,
 * default values from the dictionary's DEFVAL, the paired-value refusal, the lost-card query and
 * member end dates. MakeDefaultValues is the only part that touches data. It walks the dictionary
 * rows, asks DefaultValue for each one and writes the result through SetFieldValue. Prefixed text
 * defaults are read through the lookups of a DefaultSources.
 */
#include "screens/EditRules.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "screens/Binding.h"

#include <algorithm>

namespace {

constexpr int kLabelWidth = 80;
constexpr int kEditorWidth = 150;
constexpr int kEditorHeight = 20;
constexpr int kRowGap = 10;
constexpr int kFirstLeft = 100;
constexpr int kFirstTop = 16;

// The package and key of a prefixed text default; null for a plain text.
std::optional<std::pair<const std::function<QVariant(const QString &)> *, QString>>
PrefixedSource(const QString &defval, const DefaultSources &sources)
{
    // Prefixes match in any case, and the key is the text after the prefix: "appinfo:UserID" picks
    // the AppInfo source with key "UserID".
    const std::pair<QString, const std::function<QVariant(const QString &)> *> prefixes[] = {
        {QStringLiteral("PARAM:"), &sources.param},
        {QStringLiteral("APPINFO:"), &sources.appInfo},
        {QStringLiteral("ACCOPT:"), &sources.accOpt},
    };
    for (const auto &[prefix, source] : prefixes)
        if (defval.startsWith(prefix, Qt::CaseInsensitive))
            return std::make_pair(source, defval.mid(prefix.size()));
    return std::nullopt;
}

std::optional<QVariant> TextDefault(const QString &defval, const DefaultSources &sources)
{
    const auto prefixed = PrefixedSource(defval, sources);
    // Text with no prefix is itself the default.
    if (!prefixed)
        return QVariant(defval);
    const QString key = prefixed->second.trimmed();
    if (IsSecretKey(key)) {
        LogDataError(QStringLiteral("默认值不取保密项：") + defval);
        return std::nullopt;
    }
    const auto &source = *prefixed->first;
    // A source with no function gives a null QVariant, which is still returned as a value to
    // write.
    return source ? source(key) : QVariant();
}

std::optional<QVariant> DateDefault(const QString &defval, const QDateTime &now)
{
    // DATE and TIME match only exactly, in upper case and untrimmed. The literal formats are tried
    // on the trimmed text, with seconds first. DATE gives midnight of now's day.
    if (defval == QLatin1String("DATE"))
        return QVariant(QDateTime(now.date(), QTime(0, 0)));
    if (defval == QLatin1String("TIME"))
        return QVariant(now);
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime value = QDateTime::fromString(defval.trimmed(), format);
        if (value.isValid())
            return QVariant(value);
    }
    return std::nullopt;
}

QString DictText(const DataSet &columns, int row, const char *field)
{
    return columns.ValueAt(row, columns.FindField(QLatin1String(field))).toString();
}

bool HasNoValue(const QVariant &value)
{
    // Invalid, null and empty-text values all count as empty for the text-default test.
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

}   // namespace

QRect EditCellRect(int x, int y, int w, int h)
{
    // Each cell step is one label plus one editor wide and one editor plus one gap high, and a
    // span adds whole steps. X 2, Y 3, W 2, H 1 gives left 230+100=330, top 60+16=76, width
    // 230+150=380 and height 20.
    return {(x - 1) * (kEditorWidth + kLabelWidth) + kFirstLeft, (y - 1) * (kEditorHeight + kRowGap) + kFirstTop,
            (w - 1) * (kLabelWidth + kEditorWidth) + kEditorWidth, (h - 1) * (kRowGap + kEditorHeight) + kEditorHeight};
}

EditPlacement PlaceEditCells(const QList<EditCell> &cells)
{
    QList<EditCell> ordered = cells;
    // stable_sort keeps the given order of cells with equal Y and X. Right and bottom are the
    // largest far edges found, and stay 0 when there are no cells.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EditCell &a, const EditCell &b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    EditPlacement placement;
    for (const EditCell &cell : ordered) {
        const QRect rect = EditCellRect(cell.x, cell.y, cell.w, cell.h);
        placement.cells.append({cell.column, rect});
        placement.right = std::max(placement.right, rect.x() + rect.width());
        placement.bottom = std::max(placement.bottom, rect.y() + rect.height());
    }
    return placement;
}

QPoint EditLabelPosition(const QRect &editor, const QSize &label)
{
    // The +1 moves the label one pixel below exact centring: an editor at y 76 with height 20 and
    // a 16-high label gives top 76+2+1=79.
    return {editor.x() - label.width(), editor.y() + (editor.height() - label.height()) / 2 + 1};
}

QSize EditFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight)
{
    // Adds margins of 40 to the width and 30 to the height, besides the button panel and caption.
    return {right + 40, buttonPanelHeight + bottom + captionHeight + 30};
}

bool IsSecretKey(const QString &key)
{
    const QString upper = key.toUpper();
    // Substrings are matched after upper-casing, so "ApiKeyId" and "userpwd" both count as secret.
    for (const char *word : {"PASS", "PWD", "KEY", "SECRET", "TOKEN", "SIGN", "CERT"})
        if (upper.contains(QLatin1String(word)))
            return true;
    return false;
}

std::optional<QVariant> DefaultValue(const QString &type, const QString &defval, bool columnEmpty, const QDateTime &now,
                                     const DefaultSources &sources)
{
    const QString kind = type.trimmed().toUpper();
    bool ok = false;
    // BOOL is read as an integer too; a DEFVAL that does not parse gives nothing.
    if (kind == QLatin1String("INT") || kind == QLatin1String("BOOL")) {
        const int value = defval.trimmed().toInt(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (kind == QLatin1String("FLOAT")) {
        const double value = defval.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (kind == QLatin1String("DT"))
        return DateDefault(defval, now);
    // Any type containing STR, such as "STR(50)", is text and gets a default only when the column
    // has no value; every other type gives nothing.
    if (kind.contains(QLatin1String("STR")) && columnEmpty)
        return TextDefault(defval, sources);
    return std::nullopt;
}

QString SameValueRefusal(const QString &label, const QString &pairedLabel, const QVariant &value,
                         const QVariant &pairedValue)
{
    if (value.toString() != pairedValue.toString())
        return {};
    return label + QStringLiteral("和") + pairedLabel + QStringLiteral("不允许相同！");
}

QString LostCardQuery(const QString &number)
{
    // The number is quoted once and used for both OLDCODE and OLDCARDBACKNO.
    const QString quoted = QuotedStr(number);
    return QStringLiteral("SELECT 1 FROM T_L_CHANGERECORD with (nolock) WHERE [LIMIT]=1 AND (OLDCODE=") + quoted
           + QStringLiteral(" or OLDCARDBACKNO=") + quoted + QLatin1Char(')');
}

std::optional<QVariant> MemberEndDate(const QString &endType, const QVariant &endQty, const QDate &today,
                                      const QVariant &levelEndDate)
{
    // A quantity that is no number counts as 0, so "年" with an unreadable quantity gives today; a
    // quantity of 2 with "年" adds 24 months.
    const int n = endQty.toString().trimmed().toInt();
    const QString type = endType.trimmed();
    if (type == QStringLiteral("年"))
        return QVariant(today.addMonths(12 * n));
    if (type == QStringLiteral("月"))
        return QVariant(today.addMonths(n));
    if (type == QStringLiteral("周"))
        return QVariant(today.addDays(7 * n));
    if (type == QStringLiteral("天"))
        return QVariant(today.addDays(n));
    if (type == QStringLiteral("指定时间"))
        return levelEndDate;
    // The empty result here is a null value to write, unlike the nullopt of an unknown type, which
    // leaves the date unchanged.
    if (type.isEmpty() || type == QStringLiteral("永久"))
        return QVariant();
    return std::nullopt;
}

void MakeDefaultValues(DBPkg *data, const QDateTime &now, const std::function<bool(const QString &column)> &takes)
{
    DataSet *rows = data->GetDS();
    DataSet *columns = data->pDD ? data->pDD->GetDS() : nullptr;
    // Nothing is written unless the dictionary is active and has a DEFVAL column.
    if (!columns || !columns->Active() || columns->FindField(QStringLiteral("DEFVAL")) < 0)
        return;
    // Each lookup reads Param, AppInfo or AccOpt only when it is called.
    const DefaultSources sources{[](const QString &key) { return Param.GetValue(key); },
                                 [](const QString &key) { return AppInfo.GetValue(key); },
                                 [](const QString &key) { return AccOpt.GetValue(key); }};
    for (int row = 0; row < columns->RecordCount(); ++row) {
        const QString defval = DictText(*columns, row, "DEFVAL");
        const QString column = DictText(*columns, row, "COL").trimmed();
        const int field = rows->FindField(column);
        // Skips a row with no DEFVAL, a column the record lacks, or a column `takes` refuses.
        if (defval.isEmpty() || field < 0 || (takes && !takes(column)))
            continue;
        const auto value = DefaultValue(DictText(*columns, row, "TYPE"), defval, HasNoValue(rows->Value(field)), now,
                                        sources);
        // A value the field rejects raises DataSetError. It is logged for that column, so the
        // remaining defaults are still applied.
        try {
            if (value)
                SetFieldValue(rows, column, *value);
        } catch (const DataSetError &e) {
            LogDataError(QStringLiteral("默认值无效：") + column + QStringLiteral(" ") + e.Message());
        }
    }
}
