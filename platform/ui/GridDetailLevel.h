#pragma once
#include "platform/ui/GridColumn.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class DataSet;
class GridView;

// A detail level of a GridView: under each expanded master row, the rows of
// a second data set whose key equals the master row's, in their own columns
// and header. The detail rows are found through an index built once per
// load of the detail data set; only the expanded rows in sight get a grid.
class GridDetailLevel : public QObject {
    Q_OBJECT
public:
    GridDetailLevel(GridView &master, const QString &masterKey, const QString &detailKey);
    ~GridDetailLevel() override;

    void SetData(DataSet *detail);
    void SetLayout(const GridLayout &layout);
    const GridLayout &Layout() const { return layout_; }

    void SetExpanded(int masterRow, bool expanded);
    bool IsExpanded(int masterRow) const { return expanded_.contains(masterRow); }
    void ExpandAll();
    void CollapseAll();
    // The detail data set's rows under the master row, in their order.
    QList<int> DetailRows(int masterRow) const;
    // The grid shown under the master row; null while it is out of sight
    // or collapsed.
    GridView *DetailGrid(int masterRow) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Block;
    void BuildIndex();
    void SizeRows(const QList<int> &rows);
    void Place();
    int BlockHeight(int masterRow) const;
    void Fill(Block &block, int masterRow);
    void ShowLayout(Block &block);
    void WatchColumns(Block &block);

    GridView &master_;
    QString masterKey_;
    QString detailKey_;
    QPointer<DataSet> detail_;
    GridLayout layout_;
    QHash<QString, QList<int>> index_;
    QSet<int> expanded_;
    std::vector<std::unique_ptr<Block>> blocks_;
};
