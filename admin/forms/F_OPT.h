#pragma once
#include "admin/OptionValues.h"
#include "platform/ui/BaseForm.h"

#include <QString>

class DBPkg;
class QGroupBox;
class QPushButton;

// The base of the option forms: edits the NAME/VALUE table named by Param
// ModName, one row per control named a three-letter prefix + NAME (line and
// text boxes, spin and number boxes, drop-downs, check boxes, radio buttons,
// time boxes and the colour box). A derived form lays its controls out in
// pnl1; the base loads them when the form is first shown, after every
// constructor has run, so that the derived SetNotNull runs.
class TfrmF_OPT : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_OPT(const QString &componentName, QWidget *parent = nullptr);
    ~TfrmF_OPT() override;

    QString TableName;
    DBPkg *pData = nullptr;

    // A box of a key or password: shown empty, an empty box keeps the stored
    // value, a typed one is stored in the given form.
    static void MarkSecret(QWidget *box, SecretForm form);
    // What a secret box would store: the typed value in its form, else the
    // stored one.
    static QString SecretValue(const QWidget *box);

protected:
    // Asked before saving; false shows LastErrMsg and saves nothing.
    virtual bool CheckNull();
    // Runs once the controls are loaded.
    virtual void SetNotNull();
    // The value a control's row receives on saving; a derived form keeps an
    // option of its own in another form here.
    virtual QString OptionValue(const QWidget *control) const;
    // Saves and, when saved, closes with the modal result OK.
    virtual void btnOKClick();
    // Writes every control into its row and saves the table; the messages of
    // either outcome shown. True when saved.
    bool SaveOptions();

    void showEvent(QShowEvent *event) override;

    QGroupBox *pnl1;
    QGroupBox *pnl4;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void FormCreate();
    void LoadControls();
    void FixSizeOnScreen();
    void WriteControls();
    bool created_ = false;
};
