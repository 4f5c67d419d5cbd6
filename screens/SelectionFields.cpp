/*
 * Defines a selection list's fields from its column dictionary. BuildSelectionFields walks the
 * dictionary rows in order and adds one field per kept type. For a referencing column of text or
 * INT type, it calls AddLookupFields, which reads the referenced module's dictionary and adds one
 * lookup field per combo row. Both functions collect the names to show. Lookup fields go into the
 * data set during the walk, and the plain fields only at the end, after Close and
 * ClearLookupFields have emptied it.
 */
#include "screens/SelectionFields.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "screens/DictRows.h"

#include <optional>

namespace {

// The field type of a dictionary TYPE; none for a kind that is not kept.
std::optional<FieldType> TypeOf(const QString &dictType)
{
    // The type is trimmed and upper-cased first, so " int " counts as INT. Any type containing
    // STR, such as "STR20", is text.
    const QString kind = dictType.trimmed().toUpper();
    if (kind.contains(QLatin1String("STR")))
        return FieldType::String;
    if (kind == QLatin1String("INT") || kind == QLatin1String("BOOL"))
        return FieldType::Integer;
    if (kind == QLatin1String("FLOAT"))
        return FieldType::Float;
    if (kind == QLatin1String("DT"))
        return FieldType::DateTime;
    if (kind == QLatin1String("IMG"))
        return FieldType::Blob;
    return std::nullopt;
}

}   // namespace

QStringList AddLookupFields(DBPkg *lookupData, DataSet &target, const DictRows &referring, int row)
{
    QStringList shown;
    if (!lookupData || !lookupData->pDD)
        return shown;
    // An empty FKKEYFIELD means the referenced rows are matched on their ID.
    QString key = referring.Text(row, QStringLiteral("FKKEYFIELD")).trimmed();
    if (key.isEmpty())
        key = QStringLiteral("ID");
    const QString field = referring.Text(row, QStringLiteral("COL"));
    const bool visible = referring.Int(row, QStringLiteral("ISSYS")) == 0
                         && referring.Int(row, QStringLiteral("HIDE")) == 0;
    const DictRows lookup(*lookupData->pDD->GetDS());
    std::vector<LookupFieldDef> defs;
    std::vector<int> nameFields;
    for (int r = 0; r < lookup.Count(); ++r) {
        const int kind = lookup.Int(r, QStringLiteral("ISCMB"));
        const std::optional<FieldType> type = TypeOf(lookup.Text(r, QStringLiteral("TYPE")));
        // Only rows with ISCMB above 0 and a kept, non-blob type become lookup fields. ISCMB 2
        // marks a name column, and ISCMB 1 a field that is added but never shown.
        if (kind <= 0 || !type || *type == FieldType::Blob)
            continue;
        LookupFieldDef def;
        // The name joins the referring column, the lookup row's MOD and its COL. For example,
        // SHOP_ID, T_L_SHOP and NAME give "SHOP_ID_T_L_SHOP_NAME".
        def.name = field + QLatin1Char('_') + lookup.Text(r, QStringLiteral("MOD")) + QLatin1Char('_')
                   + lookup.Text(r, QStringLiteral("COL"));
        def.keyField = field;
        def.lookupRows = lookupData->GetDS();
        def.lookupKeyField = key;
        def.resultField = lookup.Text(r, QStringLiteral("COL"));
        def.displayLabel = referring.Text(row, QStringLiteral("LBL")) + lookup.Text(r, QStringLiteral("LBL"));
        if (kind == 2)
            nameFields.push_back(int(defs.size()));
        if (visible && kind != 1)
            shown << def.name;
        defs.push_back(def);
    }
    // A reference with one name column shows it under the referring label alone.
    if (nameFields.size() == 1)
        defs[size_t(nameFields.front())].displayLabel = referring.Text(row, QStringLiteral("LBL"));
    for (const LookupFieldDef &def : defs)
        target.AddLookupField(def);
    return shown;
}

QStringList BuildSelectionFields(DBPkg *data, bool addSelection)
{
    QStringList shown;
    if (!data || !data->pDD)
        return shown;
    DataSet &target = *data->GetDS();
    target.Close();
    target.ClearLookupFields();
    FieldDefs fields;
    const DictRows dict(*data->pDD->GetDS());
    for (int row = 0; row < dict.Count(); ++row) {
        const QString type = dict.Text(row, QStringLiteral("TYPE"));
        const std::optional<FieldType> fieldType = TypeOf(type);
        if (!fieldType)
            continue;
        const QString name = dict.Text(row, QStringLiteral("COL"));
        const QString module = dict.Upper(row, QStringLiteral("FKMOD"));
        fields.push_back({name, *fieldType, *fieldType == FieldType::String ? DictTextSize(type) : 0, false,
                          dict.Text(row, QStringLiteral("LBL"))});
        // A referencing column is defined but not shown itself; its lookup fields are shown in its
        // place.
        if (dict.Int(row, QStringLiteral("ISSYS")) == 0 && dict.Int(row, QStringLiteral("HIDE")) == 0
            && module.isEmpty())
            shown << name;
        // BOOL maps to an integer field but is not keyed, so a BOOL column never gets lookup
        // fields.
        const bool keyed = *fieldType == FieldType::String
                           || dict.Upper(row, QStringLiteral("TYPE")) == QLatin1String("INT");
        if (!module.isEmpty() && keyed)
            shown << AddLookupFields(BuildLookupData(module), target, dict, row);
    }
    // SEL is appended last, after every dictionary field.
    if (addSelection)
        fields.push_back({QStringLiteral("SEL"), FieldType::Integer});
    target.DefineFields(std::move(fields));
    return shown;
}
