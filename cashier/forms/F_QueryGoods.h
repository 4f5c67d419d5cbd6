#pragma once
#include "platform/ui/BaseForm.h"

#include <QPoint>

class DBPkg;
class QTableWidget;
class QWidget;

// "查询商品": a frameless list of the goods found by Param Input under the
// search box; hands back the picked goods' IDs in the order of picking.
class TfrmF_QueryGoods : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_QueryGoods(QWidget *parent = nullptr);
    ~TfrmF_QueryGoods() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Load();
    void FollowSelection();
    void MarkRowNumber(int row, bool isPicked);
    void FollowTick(int row, int column);
    void btnOKClick();
    bool DragByPanel(QEvent *event);

    DBPkg *pData;
    QTableWidget *grdData;
    QWidget *pnlBottom;
    QList<int> picked;
    bool following = false;
    QPoint dragFrom;
};
