// Every whole-number box of every form of the running program, found from
// the forms themselves: "5.5", "1e3" and a number of fifteen digits typed
// key by key are refused aloud or taken whole, and what the box holds
// afterwards is what it shows.
#include "RoadSupport.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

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
    QStringList warnings;
    ModalAnswers answers([&warnings](QWidget *modal) {
        warnings << MessageBoxText(modal);
        modal->close();
    });
    KeyIn(form, box.widget->objectName(), keys);
    // The warning waits for the keys typed; it has been shown once this returns.
    QCoreApplication::processEvents();
    return warnings;
}

// A box the form enables once a choice is made (a period's count once the
// period is picked) is enabled as the operator does it; false when no choice does.
bool EnabledByAChoice(QWidget *form, QWidget *box)
{
    for (QComboBox *choices : form->findChildren<QComboBox *>())
        for (int choice = 0; choice < choices->count() && !box->isEnabled(); ++choice)
            choices->setCurrentIndex(choice);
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
        EXPECT_EQ(tooLong, QStringList{WholeRefusalText(WholeRefusal::OutOfRange, box.unit, box.least, box.most)});
        EXPECT_EQ(box.Value(), before) << "a number too long for the box is cut";
    }
    EXPECT_EQ(box.Value(), box.Shown());

    // The digit before the point or letter is kept where the box takes it;
    // a box too small for it refuses the digit, one whose least is above it
    // keeps what it held.
    const struct {
        QString keys;
        WholeRefusal why;
        qlonglong digit;
    } refused[] = {{QStringLiteral("5.5"), WholeRefusal::DecimalPoint, 5},
                   {QStringLiteral("1e3"), WholeRefusal::NotADigit, 1}};
    for (const auto &entry : refused) {
        SCOPED_TRACE(entry.keys.toStdString());
        const qlonglong held = box.Value();
        const bool tooBig = entry.digit > box.most;
        EXPECT_EQ(Typed(form, box, entry.keys),
                  QStringList{
                      WholeRefusalText(tooBig ? WholeRefusal::OutOfRange : entry.why, box.unit, box.least, box.most)});
        EXPECT_EQ(box.Value(), tooBig || entry.digit < box.least ? held : entry.digit);
        EXPECT_EQ(box.Value(), box.Shown());
    }
}

}   // namespace

TEST(WholeNumberBoxesRoad, EveryFormsWholeNumberBoxesRefuseFractionsLettersAndTooLongNumbersAloud)
{
    LoggedInProgram run;
    ASSERT_NE(run.window.data(), nullptr) << "the login did not lead to the main window";

    QStringList walked;
    for (const QString &className : FormRegistry::Names()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QDialog> form;
        {
            // What a form says while it is made and shown (no member chosen,
            // the card dialog) is not its boxes.
            ModalAnswers closed([](QWidget *modal) { modal->close(); });
            HandOverItsModule(className);
            form = FormRegistry::Find(className).create(run.window);
            if (form) {
                form->show();
                QCoreApplication::processEvents();
            }
        }
        if (!form)
            continue;
        for (const WholeBox &box : WholeBoxesOf(form))
            if (box.widget->isEnabled() || EnabledByAChoice(form, box.widget)) {
                WalkBox(form, box);
                walked << className;
            }
        delete form;
    }
    for (const char *reached : {"TfrmF_NewStart2", "TfrmF_T_L_GOODS_JC_TC", "TfrmF_ChargeJC", "TfrmF_AddJCDate",
                                "TfrmF_ClearJF", "TfrmF_SysSet", "TfrmF_T_L_COUPON_TYPE", "TfrmF_ChangeEndDate"})
        EXPECT_TRUE(walked.contains(QLatin1String(reached))) << reached;
    ASSERT_TRUE(run.Exit());
}
