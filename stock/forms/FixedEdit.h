#pragma once
#include "screens/forms/BaseEdit.h"

class QGridLayout;

// An editor with a fixed layout: its controls edit the columns their names
// stand for, nothing is generated from the edit layout. The controls are
// bound on the first show, before FormShow.
class TfrmFixedEdit : public TfrmBaseEdit {
    Q_OBJECT
public:
    using TfrmBaseEdit::TfrmBaseEdit;

protected:
    void MakeControl() override { }
    void SetPosition() override { }
    void MakeLabel() override { }
    void showEvent(QShowEvent *event) override;
    virtual void FormShow() { }
    // The grid of a page, its first row the number and name boxes.
    static QGridLayout *CodeAndNameGrid(QWidget *page);

private:
    bool shown_ = false;
};

// A fixed editor of a record and its lines (MID the record's ID), saved to
// ModName + "_DETAIL"; the record, its lines and SaveBatch are saved together
// or not at all.
class TfrmLinesEdit : public TfrmFixedEdit {
    Q_OBJECT
public:
    explicit TfrmLinesEdit(QWidget *parent = nullptr);

protected:
    // The edited record's lines; a failed read disables the client panel.
    void LoadLines(const QString &table);
    // A new line of the edited record, left in insert state.
    DataSet *AppendLine();
    void DeleteLine();
    void SetValueSelf() override;
    bool SaveRecordData(QString &errorText, ErrorKind &kind) override;
    virtual QString SaveBatch() { return {}; }
    void btnOKClick() override;

    DBPkg *pData1 = nullptr;
};
