/*
 * Lays out and fills the category tree panel beside a list. Load reads the list module's TREEMOD
 * from the module dictionary, queries that module's rows into the memory table dxmTree and shows
 * them in lstTree. TickChanged reacts to each changed SEL. ticks_ keeps the SEL values last
 * reported, so changes made by the subtree copy are told apart from the operator's own ticks.
 * TickedIds gives the IDs whose SEL is 1.
 */
#include "screens/TreeSelPanel.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "screens/Binding.h"
#include "screens/ListQuery.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// LocateModule positions ModDictDB on the module's row. The result is empty when the module is not
// found or has no such column.
QString PanelModuleText(const QString &module, const QString &column)
{
    if (!LocateModule(module))
        return {};
    DataSet *row = ModDictDB->GetDS();
    return row->FindField(column) < 0 ? QString() : row->FieldByName(column).AsString().trimmed();
}

}

TreeSelPanel::TreeSelPanel(QWidget *parent, const QList<TreeList::ColumnSpec> &columns)
    : QWidget(parent), columns_(columns)
{
    setObjectName(QStringLiteral("pnlTree"));
    lstTree = new TreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    auto *selBox = new QGroupBox(QStringLiteral("分类视图"), this);
    selBox->setObjectName(QStringLiteral("grpSel"));
    grpSel = new QButtonGroup(selBox);
    auto *selLayout = new QVBoxLayout(selBox);
    for (const char *caption : {"选中时选中子类别", "选中时只选择本类别"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), selBox);
        // Buttons are named and numbered by the count before adding, so the first is rbSel0 with
        // ID 0. That is the choice which copies ticks to the subtree, and it starts checked.
        radio->setObjectName(QStringLiteral("rbSel%1").arg(grpSel->buttons().size()));
        grpSel->addButton(radio, int(grpSel->buttons().size()));
        selLayout->addWidget(radio);
    }
    grpSel->button(0)->setChecked(true);
    auto *treeLayout = new QVBoxLayout(this);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(lstTree);
    treeLayout->addWidget(selBox);
}

bool TreeSelPanel::Load(const QString &listModule, QString &treeModule, QString &treeField)
{
    treeModule = PanelModuleText(listModule, QStringLiteral("TREEMOD"));
    treeField = PanelModuleText(listModule, QStringLiteral("TREEMODFIELD"));
    setVisible(!treeModule.isEmpty());
    if (treeModule.isEmpty())
        return false;
    const ListQuery query = MakeTreeQuery(treeModule, CatalogueColumns(treeModule),
                                          PanelModuleText(treeModule, QStringLiteral("ORDERBY")));
    std::vector<std::vector<QVariant>> rows;
    QString error = query.error;
    if (query.Ok() && WorkDB->DBSQL(query.sql, error)) {
        DataSet *tree = WorkDB->GetDS();
        const QStringList fields{"ID", "CODE", "NAME", "PID"};
        for (tree->First(); !tree->Eof(); tree->Next()) {
            // The leading null fills the SEL column; columns missing from the query stay null.
            std::vector<QVariant> row{QVariant()};
            for (const QString &field : fields)
                row.push_back(tree->FindField(field) < 0 ? QVariant() : tree->FieldByName(field).Value());
            rows.push_back(row);
        }
    } else {
        LogDataError(QStringLiteral("分类树查询失败：") + listModule + QStringLiteral(" ") + error);
        // A failed query still loads an empty table, so the panel shows no rows rather than stale
        // ones.
        rows.clear();
    }
    dxmTree.Load({{"SEL", FieldType::Integer},
                  {"ID", FieldType::String, 50},
                  {"CODE", FieldType::String, 50},
                  {"NAME", FieldType::String, 50},
                  {"PID", FieldType::String, 50}},
                 rows, error);
    lstTree->SetDataSet(&dxmTree, columns_);
    dxmTree.First();
    // All ticks start at 0, matching the null SEL values.
    ticks_ = QList<int>(dxmTree.RecordCount(), 0);
    lstTree->expandAll();
    ShowWholeColumns();
    // Queued: the tick is posted before the subtree follows it.
    connect(&dxmTree, &DataSet::RowChanged, this, &TreeSelPanel::TickChanged, Qt::QueuedConnection);
    return true;
}

// Every column as wide as its widest text, and the panel at least as wide as
// the columns beside the frame and the scroll bar, so names are not cut off.
void TreeSelPanel::ShowWholeColumns()
{
    int width = 2 * lstTree->frameWidth() + lstTree->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < lstTree->model()->columnCount(); ++column) {
        lstTree->resizeColumnToContents(column);
        width += lstTree->columnWidth(column);
    }
    setMinimumWidth(width);
}

QStringList TreeSelPanel::TickedIds() const
{
    QStringList ids;
    for (int r = 0; r < dxmTree.RecordCount(); ++r)
        if (dxmTree.ValueAt(r, 0).toInt() == 1)
            ids << dxmTree.ValueAt(r, 1).toString();
    return ids;
}

void TreeSelPanel::TickChanged(int row)
{
    // The subtree's own changes arrive here too: only a tick not yet seen counts.
    if (row < 0 || row >= dxmTree.RecordCount() || row >= ticks_.size()
        || dxmTree.ValueAt(row, 0).toInt() == ticks_[row])
        return;
    // SetRecNo counts from 1, so the ticked row is current before PropagateTreeSel runs.
    dxmTree.SetRecNo(row + 1);
    if (grpSel->checkedId() == 0)
        PropagateTreeSel(lstTree);
    // The snapshot is taken after the copy. When the subtree's queued RowChanged calls arrive,
    // their SEL already equals ticks_ and they return early, so one tick emits Ticked once.
    for (int r = 0; r < dxmTree.RecordCount(); ++r)
        ticks_[r] = dxmTree.ValueAt(r, 0).toInt();
    emit Ticked();
}
