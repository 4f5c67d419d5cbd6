#pragma once
#include "platform/dataset/DataSet.h"
#include "platform/ui/TreeList.h"

#include <QWidget>

class QButtonGroup;

// A list's tree panel "pnlTree": the rows of the list module's tree module
// in lstTree on the memory table (SEL, ID, CODE, NAME, PID) over the choice
// "分类视图": a tick copies to the node's subtree ("选中时选中子类别") or
// stays on the node ("选中时只选择本类别"). Ticked() follows each tick.
class TreeSelPanel : public QWidget {
    Q_OBJECT
public:
    TreeSelPanel(QWidget *parent, const QList<TreeList::ColumnSpec> &columns);

    // Loads the tree of the list module's TREEMOD, ordered by its own
    // ORDERBY; false, and the panel hidden, when the module names none.
    // treeModule and treeField get its TREEMOD and TREEMODFIELD.
    bool Load(const QString &listModule, QString &treeModule, QString &treeField);
    QStringList TickedIds() const;
    TreeList *Tree() const { return lstTree; }

signals:
    void Ticked();

private:
    void TickChanged(int row);
    void ShowWholeColumns();

    QList<TreeList::ColumnSpec> columns_;
    TreeList *lstTree;
    QButtonGroup *grpSel;
    DataSet dxmTree;
    QList<int> ticks_;   // the SEL values of the last Ticked()
};
