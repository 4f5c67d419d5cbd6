#pragma once
#include "report/ReportModel.h"
#include "report/forms/DesignDialogParts.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "设置单元格计算公式": the formula builder. "确定" closes only when the
// formula passes the check; the stored formula names fields by Name.
class TCalculatorFormulaFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCalculatorFormulaFrm(QWidget *parent = nullptr);
    void SetCommands(ContentDialogCommands commands) { commands_ = std::move(commands); }
    // The fields listed and the cell's formula, format and capitalisation.
    void SetFormula(const std::vector<TFieldVarItem> &fields, const QString &stored, const QString &format,
                    bool capitalized);
    // Radio indexes from the designer's alignment toggles.
    const AlignRadios &Align() const { return align_; }
    QString Stored() const { return stored_; }
    QString Format() const;
    bool Capitalized() const;

private:
    void accept() override;
    bool Confirm();
    void Insert(const QString &text);
    void Backspace();
    QPushButton *Key(const QString &name, const QString &text, const QString &inserted);

    QPlainTextEdit *MemoFul;
    QListWidget *LBField;
    QLineEdit *Edit1;
    QCheckBox *IsCapitalization;
    QPushButton *BtEnsure;
    AlignRadios align_;
    std::vector<TFieldVarItem> fields_;
    QString stored_;
    ContentDialogCommands commands_;
};
