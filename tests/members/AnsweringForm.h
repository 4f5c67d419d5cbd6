#pragma once
#include "platform/ui/BaseForm.h"

#include <QTimer>

// A form registered under a real class name in a test: once shown it
// answers with the result the test gave.
class AnsweringForm : public TfrmBaseFormStyle {
public:
    AnsweringForm(QWidget *parent, int answer)
        : TfrmBaseFormStyle(QStringLiteral("frmAnswering"), parent), answer_(answer)
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        TfrmBaseFormStyle::showEvent(event);
        QTimer::singleShot(0, this, [this] { SetModalResult(answer_); });
    }

private:
    int answer_;
};
