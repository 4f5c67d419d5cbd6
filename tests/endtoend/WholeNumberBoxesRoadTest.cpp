// Every whole-number box of every form of the running program, found from
// the forms themselves: "5.5", "1e3" and a number of fifteen digits typed
// key by key are refused aloud or taken whole, and what the box holds
// afterwards is what it shows. Every editor of numbers (boxes, fields built
// from the dictionary, the number cells of editable grids) is typed the same
// table of odd entries: what its rule refuses is refused aloud and it keeps
// what it may (the digits before a point or letter) or goes back to its
// value of before the entry, never a cut or changed number.
#include "RoadSupport.h"
#include "commission/Commission.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "screens/InputHandover.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

// A box as the walk sees it, whichever kind it is.
struct WholeBox {
    QWidget *widget;
    WholeUnit unit;
    qlonglong least;
    qlonglong most;
    QString Text() const
    {
        auto *spin = qobject_cast<QSpinBox *>(widget);
        return spin ? spin->text() : static_cast<WholeNumberEdit *>(widget)->text();
    }
    qlonglong Value() const
    {
        auto *spin = qobject_cast<QSpinBox *>(widget);
        return spin ? spin->value() : static_cast<WholeNumberEdit *>(widget)->Value();
    }
    // The value its text stands for: blank is no value.
    qlonglong Shown() const { return WholeNumberEdit::Parsed(Text()); }
};

// The boxes an operator types into: a box the form hides is left out.
QList<WholeBox> WholeBoxesOf(QWidget *form)
{
    QList<WholeBox> boxes;
    for (WholeNumberEdit *edit : form->findChildren<WholeNumberEdit *>())
        if (!edit->isHidden() && !edit->isReadOnly())
            boxes.append({edit, edit->Unit(), edit->Least(), edit->Most()});
    for (QSpinBox *spin : form->findChildren<QSpinBox *>())
        if (!spin->isHidden() && !spin->isReadOnly())
            boxes.append({spin, WholeUnit::Number, spin->minimum(), spin->maximum()});
    return boxes;
}

// Types the keys into the box; the warnings it showed.
QStringList Typed(QWidget *form, const WholeBox &box, const QString &keys)
{
    return WarningsWhile([&] { KeyIn(form, box.widget->objectName(), keys); });
}

// A box the form enables once a choice is made (a period's count once the
// period is picked) is enabled as the operator does it; false when no choice does.
bool EnabledByAChoice(QWidget *form, QWidget *box)
{
    for (QComboBox *choices : form->findChildren<QComboBox *>())
        for (int choice = 0; choice < choices->count() && !box->isEnabled(); ++choice) {
            choices->setCurrentIndex(choice);
            // Chosen as the operator does, so a data-aware list writes its record.
            emit choices->activated(choice);
        }
    return box->isEnabled();
}

// An edit form opens on a new record of the module whose editor it is, as
// its list opens it.
void HandOverItsModule(const QString &className)
{
    const QList<QVariantList> modules = MainConn->Direct()
                                            .query(QStringLiteral("select [MOD] from T_DD_MOD_TABLE where EDITFORM=")
                                                   + QuotedStr(className))
                                            .rows;
    RecordRequest{modules.isEmpty() ? QString() : modules.first().value(0).toString(), QString()}.ToParam(Param);
}

void WalkBox(QWidget *form, const WholeBox &box)
{
    SCOPED_TRACE(box.widget->objectName().toStdString());
    ASSERT_FALSE(box.widget->objectName().isEmpty()) << "an operator's box has no name";
    ASSERT_EQ(Find<QWidget>(form, box.widget->objectName()), box.widget) << "two boxes share the name";

    const qlonglong before = box.Value();
    const QString fifteen = QStringLiteral("987654321098765");
    const QStringList tooLong = Typed(form, box, fifteen);
    if (box.most >= fifteen.toLongLong()) {
        EXPECT_EQ(tooLong, QStringList());
        EXPECT_EQ(box.Value(), fifteen.toLongLong());
    } else {
        EXPECT_EQ(tooLong, QStringList{NumberRefusalText(NumberRefusal::OutOfRange, box.unit, box.least, box.most)});
        EXPECT_EQ(box.Value(), before) << "a number too long for the box is cut";
    }
    EXPECT_EQ(box.Value(), box.Shown());

    // The digit before the point or letter is kept where the box takes it;
    // a box too small for it refuses the digit, one whose least is above it
    // keeps what it held.
    const struct {
        QString keys;
        NumberRefusal why;
        qlonglong digit;
    } refused[] = {{QStringLiteral("5.5"), NumberRefusal::DecimalPoint, 5},
                   {QStringLiteral("1e3"), NumberRefusal::NotADigit, 1}};
    for (const auto &entry : refused) {
        SCOPED_TRACE(entry.keys.toStdString());
        const qlonglong held = box.Value();
        const bool tooBig = entry.digit > box.most;
        EXPECT_EQ(Typed(form, box, entry.keys),
                  QStringList{NumberRefusalText(tooBig ? NumberRefusal::OutOfRange : entry.why, box.unit, box.least,
                                                box.most)});
        EXPECT_EQ(box.Value(), tooBig || entry.digit < box.least ? held : entry.digit);
        EXPECT_EQ(box.Value(), box.Shown());
    }
}

// Makes and shows every form of the program in turn, as its menu or list
// opens it, and walks it; what a form says while it is made and shown (no
// member chosen, the card dialog) and while it goes is not its boxes.
void WalkEveryForm(TfrmF_Main *window, const std::function<void(const QString &className, QDialog *form)> &walk)
{
    for (const QString &className : FormRegistry::Names()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QDialog> form;
        {
            ModalAnswers closed([](QWidget *modal) { modal->close(); });
            HandOverItsModule(className);
            form = FormRegistry::Find(className).create(window);
            if (form) {
                form->show();
                QCoreApplication::processEvents();
            }
        }
        if (!form)
            continue;
        walk(className, form);
        ModalAnswers closed([](QWidget *modal) { modal->close(); });
        delete form;
    }
}

const QString kBefore = QStringLiteral("<before>");
const QString kFifteen = QStringLiteral("987654321098765");
const QString kTwenty = QStringLiteral("98765432109876543210");

// A refusal and the text the editor holds afterwards (kBefore: that of before the entry).
struct Outcome {
    NumberRefusal why;
    QString kept;
};

// What a whole number keeps of an entry whose first digit is digit, refused
// for why after it.
Outcome WholeAfterDigit(const NumberRule &rule, qlonglong digit, NumberRefusal why)
{
    return digit > rule.most ? Outcome{NumberRefusal::OutOfRange, kBefore} : Outcome{why, QString::number(digit)};
}

Outcome ExpectedWhole(const NumberRule &rule, const QString &keys)
{
    if (keys == QLatin1String("1e3"))
        return WholeAfterDigit(rule, 1, NumberRefusal::NotADigit);
    if (keys.startsWith(QLatin1String("5.")))
        return WholeAfterDigit(rule, 5, NumberRefusal::DecimalPoint);
    if (keys == QLatin1String("-3")) {
        if (rule.least >= 0)
            return {NumberRefusal::Negative, kBefore};
        return -3 < rule.least ? Outcome{NumberRefusal::OutOfRange, kBefore} : Outcome{NumberRefusal::None, keys};
    }
    if (keys == kFifteen && rule.most >= kFifteen.toLongLong())
        return {NumberRefusal::None, keys};
    if (keys == QLatin1String("abc"))
        return {NumberRefusal::NotADigit, QString()};
    return {NumberRefusal::OutOfRange, kBefore};
}

// What an amount keeps of an entry whose first digit is digit: nothing where
// the digit alone is beyond the rule (a rate is no more than 1, a share of
// an amount below it), else the outcome named.
Outcome AmountAfterDigit(const NumberRule &rule, qlonglong digit, const Outcome &within)
{
    qlonglong per = 1;
    for (int i = 0; i < rule.decimals; ++i)
        per *= 10;
    return digit * per > rule.most ? Outcome{NumberRefusal::OutOfRange, kBefore} : within;
}

Outcome ExpectedAmount(const NumberRule &rule, const QString &keys)
{
    if (keys == QLatin1String("1e3"))
        return AmountAfterDigit(rule, 1, {NumberRefusal::NotADigit, QStringLiteral("1")});
    if (keys == QLatin1String("abc"))
        return {NumberRefusal::NotADigit, QString()};
    if (keys == QLatin1String("-3"))
        return rule.least < 0 ? Outcome{NumberRefusal::None, keys} : Outcome{NumberRefusal::Negative, kBefore};
    // Each keeps the decimals its column keeps: two for money, four for commissions and quantities.
    if (keys.startsWith(QLatin1String("5.")))
        return AmountAfterDigit(rule, 5,
                                keys.size() - 2 <= rule.decimals
                                    ? Outcome{NumberRefusal::None, keys}
                                    : Outcome{NumberRefusal::TooManyDecimals, keys.left(2 + rule.decimals)});
    return {NumberRefusal::OutOfRange, kBefore};
}

// The number a text stands for as a plain text with the decimals its column
// keeps: no grouping, a yuan sign or brackets for a minus; an unchanged text
// when it is no number.
QString Plain(QString text, int decimals)
{
    text.remove(QLatin1Char(',')).remove(QChar(u'￥'));
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = QLatin1Char('-') + text.mid(1, text.size() - 2);
    // A box that clears its 0 as it takes the focus shows a blank for it.
    bool number = false;
    const double value = text.isEmpty() ? 0 : text.toDouble(&number);
    return number || text.isEmpty() ? QString::number(value, 'f', decimals) : text;
}

QString RuleText(const NumberRule &rule)
{
    return rule.decimals == 0 ? QStringLiteral("whole %1..%2").arg(rule.least).arg(rule.most)
                              : QStringLiteral("%1 decimals %2..%3").arg(rule.decimals).arg(rule.least).arg(rule.most);
}

// One editor as the walk types into it.
struct NumberEditor {
    QString where;   // form, control or grid column
    NumberRule rule;
    std::function<QString()> shown;   // the text the editor or its cell shows
    std::function<QStringList(const QString &keys)> type;   // types the keys; the warnings shown
    std::function<bool()> alive;   // a form that closes itself (no member chosen) takes its editors along
};

void Walk(const NumberEditor &editor)
{
    SCOPED_TRACE(editor.where.toStdString());
    for (const QString &keys : {QStringLiteral("1e3"), QStringLiteral("5.5"), QStringLiteral("-3"),
                                QStringLiteral("abc"), kFifteen, kTwenty, QStringLiteral("5.555")}) {
        SCOPED_TRACE(keys.toStdString());
        if (!editor.alive())
            return;
        const QString before = editor.shown();
        const Outcome expected = editor.rule.decimals == 0 ? ExpectedWhole(editor.rule, keys)
                                                           : ExpectedAmount(editor.rule, keys);
        const QStringList warnings = editor.type(keys);
        EXPECT_EQ(warnings, expected.why == NumberRefusal::None
                                ? QStringList()
                                : QStringList{NumberRefusalText(expected.why, editor.rule)});
        EXPECT_EQ(Plain(editor.shown(), editor.rule.decimals),
                  Plain(expected.kept == kBefore ? before : expected.kept, editor.rule.decimals));
    }
}

QList<NumberEditor> LinesOf(QWidget *form, const QString &className)
{
    QList<NumberEditor> editors;
    for (QLineEdit *line : form->findChildren<QLineEdit *>()) {
        const std::optional<NumberRule> rule = NumberRuleOf(line);
        if (!rule || line->isHidden() || line->isReadOnly() || line->objectName().isEmpty()
            || !(line->isEnabled() || EnabledByAChoice(form, line)))
            continue;
        const QPointer<QLineEdit> box(line);
        editors.append({className + QLatin1Char('.') + line->objectName(), *rule, [box] { return box->text(); },
                        [form, box](const QString &keys) { return KeyInWarnings(form, box->objectName(), keys); },
                        [box] { return !box.isNull() && box->isVisible(); }});
    }
    return editors;
}

// A grid's cell editor for the number column, opened with F2 on the first row.
QLineEdit *OpenCell(GridView *grid, int column)
{
    QTableView *table = grid->Table();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, column));
    QTest::keyClick(table, Qt::Key_F2);
    // An editor closed before may not be gone yet.
    for (QLineEdit *cell : table->viewport()->findChildren<QLineEdit *>(QStringLiteral("cellNumber")))
        if (cell->isVisible())
            return cell;
    return nullptr;
}

QList<NumberEditor> CellsOf(QWidget *form, const QString &className)
{
    QList<NumberEditor> editors;
    for (GridView *grid : form->findChildren<GridView *>()) {
        QTableView *table = grid->Table();
        DataSet *rows = grid->Data();
        if (grid->isHidden() || table->editTriggers() == QAbstractItemView::NoEditTriggers || !rows || !rows->Active())
            continue;
        if (rows->IsEmpty())
            rows->Append();
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            if (!(table->model()->index(0, column).flags() & Qt::ItemIsEditable))
                continue;
            QLineEdit *cell = OpenCell(grid, column);
            if (!cell) {
                QTest::keyClick(table->focusWidget(), Qt::Key_Escape);
                continue;
            }
            const NumberRule rule = *NumberRuleOf(cell);
            QTest::keyClick(cell, Qt::Key_Escape);
            const QPointer<GridView> shownGrid(grid);
            const QString gridName = grid->objectName().isEmpty() ? QStringLiteral("grid") : grid->objectName();
            editors.append({className + QLatin1Char('.') + gridName + QLatin1Char('.') + grid->Column(column).fieldName,
                            rule, [shownGrid, column] { return shownGrid->DisplayText(0, column); },
                            [shownGrid, column](const QString &keys) {
                                return WarningsWhile([&] {
                                    const QPointer<QLineEdit> opened(OpenCell(shownGrid, column));
                                    if (!opened) {
                                        ADD_FAILURE() << "the cell's editor did not open; rows "
                                                      << shownGrid->Data()->RecordCount();
                                        return;
                                    }
                                    QTest::keyClick(opened, Qt::Key_A, Qt::ControlModifier);
                                    QTest::keyClick(opened, Qt::Key_Delete);
                                    QTest::keyClicks(opened, keys);
                                    QCoreApplication::processEvents();
                                    // An entry taken whole is committed as Enter does.
                                    if (opened)
                                        QTest::keyClick(opened, Qt::Key_Return);
                                });
                            },
                            [shownGrid] { return !shownGrid.isNull() && shownGrid->isVisible(); }});
        }
    }
    return editors;
}

}   // namespace

TEST(WholeNumberBoxesRoad, EveryFormsWholeNumberBoxesRefuseFractionsLettersAndTooLongNumbersAloud)
{
    LoggedInProgram run;
    ASSERT_NE(run.window.data(), nullptr) << "the login did not lead to the main window";

    QStringList walked;
    WalkEveryForm(run.window, [&walked](const QString &className, QDialog *form) {
        for (const WholeBox &box : WholeBoxesOf(form))
            if (box.widget->isEnabled() || EnabledByAChoice(form, box.widget)) {
                WalkBox(form, box);
                walked << className;
            }
    });
    for (const char *reached : {"TfrmF_NewStart2", "TfrmF_T_L_GOODS_JC_TC", "TfrmF_ChargeJC", "TfrmF_AddJCDate",
                                "TfrmF_ClearJF", "TfrmF_SysSet", "TfrmF_T_L_COUPON_TYPE", "TfrmF_ChangeEndDate"})
        EXPECT_TRUE(walked.contains(QLatin1String(reached))) << reached;
    ASSERT_TRUE(run.Exit());
}

TEST(NumberEditorsRoad, EveryNumberEditorOfEveryFormRefusesTheSameOddEntriesAloud)
{
    LoggedInProgram run;
    ASSERT_NE(run.window.data(), nullptr) << "the login did not lead to the main window";

    // The input box is walked as the commission's batch edit opens it: a number of its rule.
    InputRequest batch;
    batch.number = true;
    batch.rule = CommissionRateRule(true);
    batch.ToParam(Param);
    QStringList walked;
    WalkEveryForm(run.window, [&walked](const QString &className, QDialog *form) {
        QList<NumberEditor> editors = LinesOf(form, className);
        {
            ModalAnswers closed([](QWidget *modal) { modal->close(); });
            editors += CellsOf(form, className);
        }
        for (const NumberEditor &editor : editors) {
            std::cout << "number editor " << editor.where.toStdString() << ": " << RuleText(editor.rule).toStdString()
                      << std::endl;
            Walk(editor);
            walked << editor.where;
        }
    });
    for (const char *reached :
         {"TfrmF_ChargeJC.edtQTY", "TfrmF_T_L_GOODS.edtDHJF", "TfrmF_T_L_CLENTLEVEL.edtJFGET",
          "TfrmF_T_L_CLENTLEVEL.edtDISCRATE", "TfrmF_T_L_CLENTLEVEL.edtENDQTY", "TfrmF_T_L_GOODS_JS.edtJF",
          "TfrmF_T_L_GOODS_JS.edtLEN1", "TfrmF_Charge.edtActualAmt", "TfrmF_Cost.edtQty",
          "TfrmF_T_L_GOODS_JC.grdRule.NUMBER", "TfrmF_T_L_GOODS_JC_TC.grdDetail.TIMES", "TfrmT_B_P_BILL.grdDetail.QTY",
          "TfrmF_SysSet.edtSALECARDAMT", "TfrmF_SysSet.edtCOSTPERJF", "TfrmF_SetTiCheng.edtBILLRATE",
          "TfrmF_SetTiCheng.edtJCBILLRATE", "TfrmF_Input.edtInput1", "TfrmF_JFDH.edtQty"})
        EXPECT_TRUE(walked.contains(QLatin1String(reached))) << reached;
    ASSERT_TRUE(run.Exit());
}
