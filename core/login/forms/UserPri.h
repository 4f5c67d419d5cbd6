#pragma once
#include "platform/ui/BaseForm.h"

#include <QHash>

#include <memory>

class DBPkg;
class QTreeWidget;

// The privilege editor of one operator (Param SelID): a check tree of the
// privilege catalogue T_L_PRI, saved into T_L_USERPRI by one procedure call.
class TfrmUserPri : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmUserPri(QWidget *parent = nullptr);
    ~TfrmUserPri() override;

private:
    void LoadTree();
    // The call that grants and takes the codes of the changed nodes; empty when none changed.
    QString SaveSql() const;
    void btnOKClick();

    QString UserID;
    std::unique_ptr<DBPkg> qryPri;
    QHash<QString, bool> granted;   // upper-cased PRI -> granted when loaded
    QTreeWidget *tvPri;
};
