/*
 * Builds a cell formula from a text editor, on-screen keys that insert at the caret and a list of
 * fields, and checks it with CheckFormula. SetFormula loads the fields and the current formula.
 * Both the confirm button and OK run the check, which keeps the checked form for Stored. Any edit
 * enables the confirm button, and a passing check disables it again.
 */
#include "report/forms/CalculatorFormula.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "report/FormulaCheck.h"
#include "report/forms/DesignDialogParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TCalculatorFormulaFrm);

TCalculatorFormulaFrm::TCalculatorFormulaFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("设置单元格计算公式"));
    MemoFul = new QPlainTextEdit(this);
    MemoFul->setObjectName(QStringLiteral("MemoFul"));
    MemoFul->setMinimumSize(260, 80);
    auto *define = new QGroupBox(QStringLiteral("定义公式"), this);
    auto *defineLayout = new QVBoxLayout(define);
    defineLayout->addWidget(MemoFul);
    auto *digits = new QGridLayout;
    // Keys 0 to 5 fill row 0 and keys 6 to 9 fill columns 0 to 3 of row 1; e.g. key 8 lands at row
    // 1, column 2. The decimal point and backspace take columns 4 and 5.
    for (int d = 0; d <= 9; ++d)
        digits->addWidget(Key(QStringLiteral("BT%1").arg(d), QString::number(d), QString::number(d)), d / 6, d % 6);
    digits->addWidget(Key(QStringLiteral("BTG"), QStringLiteral("."), QStringLiteral(".")), 1, 4);
    QPushButton *back = DialogButton(this, QStringLiteral("RzBitBtn12"), QStringLiteral("←"));
    connect(back, &QPushButton::clicked, this, &TCalculatorFormulaFrm::Backspace);
    digits->addWidget(back, 1, 5);
    defineLayout->addLayout(digits);

    auto *operators = new QHBoxLayout;
    operators->addWidget(Key(QStringLiteral("BTA"), QStringLiteral("+"), QStringLiteral("+")));
    operators->addWidget(Key(QStringLiteral("BTB"), QStringLiteral("-"), QStringLiteral("-")));
    // The key shows × but inserts *.
    operators->addWidget(Key(QStringLiteral("BTC"), QStringLiteral("×"), QStringLiteral("*")));
    operators->addWidget(Key(QStringLiteral("BTD"), QStringLiteral("/"), QStringLiteral("/")));
    operators->addWidget(Key(QStringLiteral("BTE"), QStringLiteral("("), QStringLiteral("(")));
    operators->addWidget(Key(QStringLiteral("BTF"), QStringLiteral(")"), QStringLiteral(")")));
    QPushButton *sum = DialogButton(this, QStringLiteral("BTSum"), QStringLiteral("求和"));
    connect(sum, &QPushButton::clicked, this, [this] {
        Insert(QStringLiteral("求和()"));
        // Steps the caret back one character so it sits between the parentheses just inserted.
        MemoFul->moveCursor(QTextCursor::PreviousCharacter);
    });
    operators->addWidget(sum);
    BtEnsure = DialogButton(this, QStringLiteral("BtEnsure"), QStringLiteral("公式确认"));
    BtEnsure->setEnabled(false);
    connect(BtEnsure, &QPushButton::clicked, this, &TCalculatorFormulaFrm::Confirm);
    operators->addWidget(BtEnsure);
    // Any edit, typed or inserted, means the formula needs confirming again.
    connect(MemoFul, &QPlainTextEdit::textChanged, this, [this] { BtEnsure->setEnabled(true); });

    LBField = new QListWidget(this);
    LBField->setObjectName(QStringLiteral("LBField"));
    connect(LBField, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { Insert(item->text()); });
    auto *items = new QGroupBox(QStringLiteral("数据项"), this);
    (new QVBoxLayout(items))->addWidget(LBField);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    IsCapitalization = NamedCheck(this, QStringLiteral("IsCapitalization"), QStringLiteral("是否大写显示数据项"));
    auto *format = new QGroupBox(QStringLiteral("格式"), this);
    auto *formatLayout = new QFormLayout(format);
    formatLayout->addRow(QStringLiteral("显示格式"), Edit1);
    formatLayout->addRow(IsCapitalization);

    auto *top = new QHBoxLayout;
    top->addWidget(define);
    top->addWidget(items);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(operators);
    layout->addWidget(format);
    align_ = AddAlignGroups(this, layout);
    layout->addLayout(FontColorRow(this, &commands_));
    layout->addLayout(OkCancelRow(this));
}

QPushButton *TCalculatorFormulaFrm::Key(const QString &name, const QString &text, const QString &inserted)
{
    QPushButton *key = DialogButton(this, name, text);
    key->setMaximumWidth(40);
    // inserted is captured by value, so each key keeps its own text.
    connect(key, &QPushButton::clicked, this, [this, inserted] { Insert(inserted); });
    return key;
}

void TCalculatorFormulaFrm::SetFormula(const std::vector<TFieldVarItem> &fields, const QString &stored,
                                       const QString &format, bool capitalized)
{
    // Kept for the check in Confirm.
    fields_ = fields;
    LBField->clear();
    for (const TFieldVarItem &field : fields)
        LBField->addItem(field.Display);
    MemoFul->setPlainText(FormulaDisplay(stored, fields));
    Edit1->setText(format);
    IsCapitalization->setChecked(capitalized);
    // setPlainText above fired textChanged and enabled the button, so it must be disabled after
    // that step for a freshly loaded formula.
    BtEnsure->setEnabled(false);
}

void TCalculatorFormulaFrm::Insert(const QString &text)
{
    // Replaces any selection and leaves the caret after the new text. Focus goes back to the
    // editor because clicking the key took it.
    MemoFul->textCursor().insertText(text);
    MemoFul->setFocus();
}

// One whole character before the caret; nothing at the start.
void TCalculatorFormulaFrm::Backspace()
{
    QTextCursor cursor = MemoFul->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deletePreviousChar();
    // The cursor is a copy; setting it back keeps the editor's caret where the deletion happened.
    MemoFul->setTextCursor(cursor);
}

bool TCalculatorFormulaFrm::Confirm()
{
    const FormulaCheckResult result = CheckFormula(MemoFul->toPlainText(), fields_);
    // Updated even when the check fails, so Stored reflects the last check run.
    stored_ = result.Stored;
    if (!result.Message.isEmpty())
        ShowInfo(result.Message, windowTitle());
    if (result.Passed)
        BtEnsure->setEnabled(false);
    return result.Passed;
}

// OK is connected to QDialog::accept, which dispatches virtually to this override. OK therefore
// closes the dialog only when the formula passes; a failed check keeps it open after showing its
// message.
void TCalculatorFormulaFrm::accept()
{
    if (Confirm())
        QDialog::accept();
}

QString TCalculatorFormulaFrm::Format() const
{
    return Edit1->text();
}

bool TCalculatorFormulaFrm::Capitalized() const
{
    return IsCapitalization->isChecked();
}
