#pragma once
#include "platform/base/ErrorKind.h"
#include "platform/ui/BaseForm.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

#include <functional>

class DBPkg;
class DataSet;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TMycxDBLookupEdit;

// The modal editor of one record of a module (Param ModName, SelID; empty
// SelID: a new record). Its controls come from the module's edit layout,
// defaults and checks from the column dictionary. The virtual steps run
// after construction, when the form is first shown (or FormCreate is
// called), so a derived editor's overrides are the ones that run.
class TfrmBaseEdit : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmBaseEdit(QWidget *parent = nullptr);
    ~TfrmBaseEdit() override;

    // The second phase of creation; runs once.
    void FormCreate();
    // False with the refusal in LastErrMsg, where the save shows it from; a
    // derived form's CheckSaveSelf leaves its refusal there too.
    bool CheckSave();
    void SetValue();
    void done(int result) override;

    // The clock of the stamps, the defaults and the end dates.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();
    // The card reader's number for btnIC; tests replace it.
    static std::function<QString()> ReadCardNo;

    QString ModName;
    DBPkg *pData = nullptr;
    DBPkg *pDD = nullptr;
    bool bEdit = false;
    int MaxX = 0;
    int MaxY = 0;

protected:
    // A derived editor of one module, whatever Param ModName holds.
    TfrmBaseEdit(const QString &componentName, const QString &module, QWidget *parent);

    virtual void MakeControl();
    virtual bool CheckSaveSelf();
    virtual bool CheckSame();
    virtual void SetValueSelf() { }
    virtual void SetPosition();
    virtual void MakeLabel();
    virtual void cdsAfterInsert(DataSet *dataSet);
    virtual void dsDataChange(QObject *sender, int field);
    virtual void SetPageChangeNotify() { }
    // Loads the record (or the empty result and a new row) into pData.
    virtual void LoadRecord();
    // Writes the checked and stamped record; an editor with detail rows
    // writes them in the same transaction. A failure leaves its text and kind.
    virtual bool SaveRecordData(QString &errorText, ErrorKind &kind);
    // The checks, the stamps and the save; a failure is shown and leaves the
    // row as edited. A refusal raised in the database is shown as it is only
    // with showProcedureError.
    bool SaveRecord(bool showProcedureError);
    // OK: the save, its message and the close.
    virtual void btnOKClick();
    void SaveAndClose(bool showProcedureError);

    void MakeDefVal();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *pnlClient;
    QWidget *pnlButtom;
    QPushButton *btnIC;
    QToolButton *btnOK;
    QPushButton *btnCancel;
    QAction *mnuSaveNew;
    QAction *mnuCopySaveNew;

private:
    void AppendNewRecord();
    bool LostCardRefusal(const QString &column, const QString &refusal, bool &refused);
    void LogSave();
    void mnuSaveNewClick();
    void mnuCopySaveNewClick();
    void ContinueWithNewRecord();
    void SetSaveEnabled(bool enabled);
    void OfferNewRecordsToInserters();
    void SetSensitive();
    void SetArea();
    void SetPassword();
    void OpenLoginBoxesFor(const QString &operatorId);
    void SetAllFKEdit();
    void SetImg();
    void FocusFirstEditor();
    void cbxButtonClick(TMycxDBLookupEdit *edit);
    void btnICClick();
    static bool MaySetPassword(const QString &operatorId);
    // A system operator's code and password change only in his own session.
    static bool MayChangeLogin(const QString &operatorId);
    bool CheckOperatorPassword();
    bool SaveOperatorPassword();
    bool IsMemberModule() const;
    bool UsesCardReader() const;
    QString PasswordHint() const;
    void TellPasswordHint() const;
    void ShowCashToCollect();

    QString fixedModule_;
    bool created_ = false;
    bool savedAny_ = false;
    QHash<QString, QVariant> cdsCopy;
    QLineEdit *operatorPassword_ = nullptr;
    QLabel *lblCashToCollect = nullptr;
};
