#pragma once
#include "members/OpeningBalances.h"
#include "platform/ui/BaseForm.h"

class ButtonEdit;
class MoneyEdit;
class QSpinBox;
struct OpeningRequest;

// The three opening editors share one layout: the member, for counts the
// count goods, the value and OK/Cancel. An OpeningRequest that edits hands
// over a row (member and value, for counts also the goods), whose member
// stays fixed.
class TfrmNewStartBase : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    TfrmNewStartBase(const QString &componentName, OpeningKind kind, const QString &title, QWidget *parent);

private:
    void BuildControls();
    void TakeHandedOverRow(const OpeningRequest &request);
    bool ChecksPassed();
    QString SaveBatch() const;
    void btnOKClick();

    OpeningKind kind_;
    ButtonEdit *edtClient = nullptr;
    ButtonEdit *edtGoods = nullptr;
    MoneyEdit *edtAMT = nullptr;
    QSpinBox *edtValue = nullptr;
};
