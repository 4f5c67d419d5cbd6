#pragma once
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class QTableWidget;
class TQuorvelReportStyle;

// The print-template manager: lists T_F_PRINT and creates, edits, deletes,
// previews with sample rows and designs its templates. It opens only for an
// operator with the privilege TfrmF_PrintSet.
class TfrmF_PrintSet : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_PrintSet(QWidget *parent = nullptr);
    ~TfrmF_PrintSet() override;

    int exec() override;

private:
    void LoadList();
    bool HasFocusedRow() const;
    QString Focused(int column) const;
    void OpenEdit(const QString &printSetId);
    void btnDeleteClick();
    void btnPreviewClick();
    void PrintDesign(const QString &id);

    std::unique_ptr<DBPkg> pData, pPrint, pPrintD;
    TQuorvelReportStyle *rptPrint;
    QTableWidget *grdData;
};
