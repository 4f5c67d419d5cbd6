#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// The look the backup and restore forms share: a read-only path box with a
// browse button (action actBrowse), a description, OK (default) and Cancel.
class TfrmDataFileForm : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    struct Texts {
        QString name, caption, label, note;
    };
    TfrmDataFileForm(const Texts &texts, QWidget *parent);

protected:
    virtual void Browse() = 0;
    virtual void btnOKClick() = 0;

    QLineEdit *edtFile;
};
