#pragma once
#include "platform/ui/BaseForm.h"

#include <QList>

class QRadioButton;

// The look the exit dialog and the data initialisation share: a column of
// radio buttons rdb1, rdb2, … (one chosen at start), OK and Cancel.
class TfrmChoiceForm : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    struct Texts {
        QString name, caption;
        QStringList choices;
        int chosen;
        QString ok, cancel;
    };
    TfrmChoiceForm(const Texts &texts, QWidget *parent);

protected:
    virtual void btnOKClick() = 0;
    // 1 for rdb1, 2 for rdb2, …
    int Chosen() const;

private:
    QList<QRadioButton *> choices_;
};
