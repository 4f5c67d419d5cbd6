#pragma once
#include "platform/ui/BaseForm.h"

#include <QHash>

#include <memory>

class DBPkg;
class QTreeWidget;

// The privilege editor of one operator (Param SelID): a check tree of the
// privilege catalogue T_L_PRI, saved into T_L_USERPRI in one batch.
class TfrmUserPri : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmUserPri(QWidget *parent = nullptr);
    ~TfrmUserPri() override;

private:
    void LoadTree();
    // The inserts and deletes of the changed nodes; false when no record ID could be made.
    bool SaveBatch(QString &batch) const;
    void btnOKClick();

    QString UserID;
    std::unique_ptr<DBPkg> qryPri;
    QHash<QString, bool> granted;   // upper-cased PRI -> granted when loaded
    QTreeWidget *tvPri;
};
