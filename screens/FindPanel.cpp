/*
 * Builds a module's find panel from its find dictionary and reads it back. BuildFindPanelFromRows
 * makes one group of label and editor per dictionary row, hands the groups' sizes to
 * PlaceFindGroups and moves each control and the find button to the positions it returns. Controls
 * are named "lbl", "edt" or "chk" plus the column, with "_B"/"_E" for a date range and "D" on a
 * detail panel, and ListFindValues relies on those names to turn editors back into ListFindValue
 * entries. WireFindPanel wires only controls already present, so it runs after the panel is built.
 */
#include "screens/FindPanel.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/ui/FindEditors.h"
#include "screens/Binding.h"
#include "screens/DictRows.h"
#include "screens/FindPanelLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Set on the range's second label in place of its caption's own width.
constexpr int kRangeEndLabelWidth = 28;
// Height forced on each check box after adjustSize.
constexpr int kCheckBoxHeight = 17;

// One find dictionary row as ReadRows reads it; width is the editor's width from WIDTH.
struct FindRow {
    QString column, label, control, condition, property;
    int width = 0;
};

// The controls of one row in placing order, with the group's sizes.
struct Group {
    // Parallel to size.controls: index i of one matches index i of the other.
    QList<QWidget *> controls;
    FindGroupSize size;
};

QLabel *Label(QWidget *panel, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, panel);
    label->setObjectName(name);
    // Sized to its caption, as the placement reads each control's size.
    label->adjustSize();
    return label;
}

void AddControl(Group &group, QWidget *control, bool label)
{
    group.controls << control;
    // Records the size at this moment, so a control is sized before it is added.
    group.size.controls << FindControlSize{label, control->size()};
}

QWidget *Sized(QWidget *editor, const QString &name, int width)
{
    editor->setObjectName(name);
    // Width from the dictionary, height from the editor's own size hint.
    editor->resize(width, editor->sizeHint().height());
    return editor;
}

// A dictionary width too small for a date and the box's two buttons would
// show an unreadable sliver: the box takes the least readable width then.
QWidget *DateBox(QWidget *panel, const FindRow &row, const QString &name)
{
    // A TIME condition makes the box take a time too, flagged by Tag 1.
    const bool withTime = row.condition.trimmed().toUpper() == QLatin1String("TIME");
    auto *box = new NullableDateEdit(withTime, panel);
    if (withTime)
        box->setProperty("Tag", 1);
    // e.g. a width of 40 with a readable width of 90 gives 90.
    return Sized(box, name, std::max(row.width, box->ReadableWidth()));
}

QWidget *ComboBox(QWidget *panel, const FindRow &row)
{
    auto *box = new QComboBox(panel);
    // The condition holds the items separated by ';'; an empty condition still gives one empty
    // item.
    box->addItems(row.condition.split(QLatin1Char(';')));
    // Editable unless the property contains FIX in any letter case.
    box->setEditable(!row.property.toUpper().contains(QLatin1String("FIX")));
    if (box->count() > 0)
        box->setCurrentIndex(0);
    return box;
}

// The controls of a row; none for an unknown control kind.
Group MakeGroup(QWidget *panel, const FindRow &row, const QString &suffix)
{
    // Suffix is "D" on a detail panel and empty otherwise, so the two panels' controls get
    // distinct names.
    Group group;
    const QString kind = row.control.trimmed().toUpper();
    const QString c = row.column;
    const QString caption = row.label + QStringLiteral("：");
    const QString editorName = QStringLiteral("edt") + c + suffix;
    // Adds the label and the editor as it stands, the editor already sized and named.
    const auto labelledSized = [&](QWidget *editor) {
        AddControl(group, Label(panel, QStringLiteral("lbl") + c + suffix, caption), true);
        AddControl(group, editor, false);
    };
    const auto labelled = [&](QWidget *editor) { labelledSized(Sized(editor, editorName, row.width)); };
    if (kind == QLatin1String("EDIT")) {
        labelled(new QLineEdit(panel));
    } else if (kind == QLatin1String("DATEEDIT") && !row.property.trimmed().isEmpty()) {
        // With a property the DATEEDIT is one labelled date; without one it becomes the from-to
        // range below.
        labelledSized(DateBox(panel, row, editorName));
    } else if (kind == QLatin1String("DATEEDIT")) {
        // "_B" and "_E" name the range's two ends; ListFindValues reads them back as DateFrom and
        // DateTo.
        const QString b = QStringLiteral("_B") + suffix;
        const QString e = QStringLiteral("_E") + suffix;
        AddControl(group, Label(panel, QStringLiteral("lbl") + c + b, row.label + QStringLiteral("从：")), true);
        AddControl(group, DateBox(panel, row, QStringLiteral("edt") + c + b), false);
        QLabel *to = Label(panel, QStringLiteral("lbl") + c + e, QStringLiteral("至："));
        to->resize(kRangeEndLabelWidth, to->height());
        AddControl(group, to, true);
        AddControl(group, DateBox(panel, row, QStringLiteral("edt") + c + e), false);
        // Indices 1 and 3 are the two date boxes; they take Tahoma at their current point size.
        for (int i : {1, 3})
            group.controls[i]->setFont(QFont(QStringLiteral("Tahoma"), group.controls[i]->font().pointSize()));
    } else if (kind == QLatin1String("FKEDIT")) {
        auto *box = new ButtonEdit(panel);
        // FKEDIT's condition names the module whose rows are picked from.
        box->SetModule(row.condition);
        labelled(box);
    } else if (kind == QLatin1String("COMBOBOX")) {
        labelled(ComboBox(panel, row));
    } else if (kind == QLatin1String("CHECKBOX")) {
        // A check box carries the caption itself and gets no label; checkBox tells the placement
        // so.
        auto *box = new FindCheckBox(row.label, panel);
        box->setObjectName(QStringLiteral("chk") + c + suffix);
        box->adjustSize();
        box->resize(box->width(), kCheckBoxHeight);
        group.size.checkBox = true;
        AddControl(group, box, false);
    }
    return group;
}

QList<FindRow> ReadRows(const DataSet &rows, bool quickFind)
{
    QList<FindRow> found;
    const DictRows dict(rows);
    // For the quick find only rows with SHOWINFASTFIND set are kept; the full find takes every
    // row.
    for (int row = 0; row < dict.Count(); ++row) {
        if (quickFind && dict.Int(row, QStringLiteral("SHOWINFASTFIND")) == 0)
            continue;
        found << FindRow{dict.Text(row, QStringLiteral("COL")),      dict.Text(row, QStringLiteral("LBL")),
                         dict.Text(row, QStringLiteral("CONTROL")),  dict.Text(row, QStringLiteral("CONDITION")),
                         dict.Text(row, QStringLiteral("PROPERTY")), dict.Int(row, QStringLiteral("WIDTH"))};
    }
    return found;
}

}   // namespace

void BuildFindPanel(const QString &module, QWidget *panel, bool quickFind)
{
    // A module without a find dictionary gives null rows: the panel keeps only its button, and its
    // visibility is left as it was.
    DBPkg *rows = GetFindDict(module);
    BuildFindPanelFromRows(rows ? rows->GetDS() : nullptr, panel, quickFind);
}

void BuildFindPanelFromRows(const DataSet *rows, QWidget *panel, bool quickFind)
{
    // A nonzero Tag marks the detail panel, which uses btnFindD and the "D" suffix.
    const bool detail = TagOf(panel) != 0;
    auto *button = panel->findChild<QPushButton *>(detail ? QStringLiteral("btnFindD") : QStringLiteral("btnFind"));
    const bool hasRows = rows && rows->Active() && rows->RecordCount() > 0;
    // The full find with rows widens the panel and its parent to PgcWidth before placing, so the
    // placement works on that width.
    if (hasRows && !quickFind && panel->parentWidget()) {
        const int width = AppInfo.GetInteger(QStringLiteral("PgcWidth"));
        panel->parentWidget()->resize(width, panel->parentWidget()->height());
        panel->resize(width, panel->height());
    }
    QList<Group> groups;
    QList<FindGroupSize> sizes;
    // Groups of unknown control kinds are empty and dropped, keeping groups and sizes index for
    // index.
    for (const FindRow &row : rows ? ReadRows(*rows, quickFind) : QList<FindRow>()) {
        Group group = MakeGroup(panel, row, detail ? QStringLiteral("D") : QString());
        if (group.controls.isEmpty())
            continue;
        sizes << group.size;
        groups << group;
    }
    const QSize buttonSize = button ? button->size() : QSize();
    // positions[g][c] is read for each group and control, so the placement needs one position per
    // control.
    const FindPanelPlacement placement = PlaceFindGroups(sizes, panel->width(), buttonSize, hasRows);
    for (int g = 0; g < groups.size(); ++g)
        for (int c = 0; c < groups[g].controls.size(); ++c)
            groups[g].controls[c]->move(placement.positions[g][c]);
    if (button)
        button->move(placement.button);
    panel->resize(panel->width(), placement.height);
    // A fixed height keeps the panel at the placed height.
    panel->setFixedHeight(placement.height);
    // Visibility is set only when rows were given.
    if (rows)
        panel->setVisible(placement.visible);
}

namespace {

// The find dictionary's column of that name (letter case ignored); empty when none.
QString FindColumn(DBPkg *findRows, const QString &column)
{
    // A module without a find dictionary has no columns.
    if (!findRows)
        return {};
    DataSet *rows = findRows->GetDS();
    for (int r = 0; r < rows->RecordCount(); ++r) {
        // The dictionary's own spelling is returned, so the find value names the column as stored.
        const QString col = rows->ValueAt(r, rows->FindField(QStringLiteral("COL"))).toString().trimmed();
        if (col.compare(column, Qt::CaseInsensitive) == 0)
            return col;
    }
    return {};
}

}   // namespace

QList<ListFindValue> ListFindValues(const QWidget *panel, const QString &module)
{
    DBPkg *findRows = GetFindDict(module);
    QList<ListFindValue> finds;
    // Only direct children named "edt..." are read; the name after "edt" gives the column.
    for (QObject *child : panel->children()) {
        const QString name = child->objectName();
        if (!name.startsWith(QLatin1String("edt")))
            continue;
        const QString field = name.mid(3);
        if (auto *date = qobject_cast<NullableDateEdit *>(child)) {
            // e.g. "edtBIRTH_B" gives field "BIRTH_B", suffix "_B" and range column "BIRTH"; a
            // date box whose field is itself a column is a single date.
            const QString suffix = field.right(2).toUpper();
            const QString ranged = FindColumn(findRows, field.chopped(2));
            const QDate value = date->Value().date();
            if (!ranged.isEmpty() && (suffix == QLatin1String("_B") || suffix == QLatin1String("_E")))
                finds << ListFindValue{
                    ranged, suffix == QLatin1String("_B") ? ListFindValue::DateFrom : ListFindValue::DateTo, {}, value};
            else if (!FindColumn(findRows, field).isEmpty())
                finds << ListFindValue{FindColumn(findRows, field), ListFindValue::Date, {}, value};
        } else if (auto *box = qobject_cast<ButtonEdit *>(child)) {
            // A lookup box contributes the ID picked, not its text.
            if (!FindColumn(findRows, field).isEmpty())
                finds << ListFindValue{FindColumn(findRows, field), ListFindValue::Lookup, box->PickedId(), {}};
        } else if (auto *line = qobject_cast<QLineEdit *>(child)) {
            // A plain line edit gives its text as typed; combo boxes and check boxes add nothing
            // here.
            if (!FindColumn(findRows, field).isEmpty())
                finds << ListFindValue{FindColumn(findRows, field), ListFindValue::Text, line->text(), {}};
        }
    }
    return finds;
}

void WireFindPanel(QWidget *panel, QObject *keyFilter)
{
    // Controls made after the form was shown are shown by hand.
    for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->show();
    // Each lookup box opens its picker from its button and routes its text editor's keys to
    // keyFilter, where FindLookupKey handles them.
    for (ButtonEdit *box : panel->findChildren<ButtonEdit *>()) {
        QObject::connect(box, &ButtonEdit::ButtonClicked, keyFilter, [box] { PickForButtonEdit(box, false); });
        box->Text()->installEventFilter(keyFilter);
    }
    // Every line edit and combo box below the panel, nested ones included, sends its events to
    // keyFilter.
    for (QWidget *edit : panel->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(edit) || qobject_cast<QComboBox *>(edit))
            edit->installEventFilter(keyFilter);
}

bool FindLookupKey(QObject *watched, int key)
{
    // watched is the text editor inside a ButtonEdit; any other object, or a disabled box, is left
    // to normal handling.
    auto *box = qobject_cast<ButtonEdit *>(watched->parent());
    if (!box || !box->isEnabled())
        return false;
    // F2 opens the picker, as the button does.
    if (key == Qt::Key_F2) {
        PickForButtonEdit(box, false);
        return true;
    }
    // Delete and Backspace clear the pick instead of editing the text.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        box->SetPicked({}, {});
        return true;
    }
    // Other keys go on to the editor.
    return false;
}
