// Every whole-yuan box typed into key by key in its form: a decimal point is
// refused with the whole-yuan warning, what is saved keeps the size typed
// (5.5 never becomes 55) and whole numbers are taken as typed; the coupon's
// least spend takes fen.
#include "OperatorAtShop.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "members/CardOperations.h"
#include "members/MemberCriteria.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <algorithm>

namespace {

// Fixture with two members holding balances, points and deposits, the administrator in the head
// shop and BACKYAJIN set to 1.
class WholeYuanBoxesTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, AMT, JF, YAJIN) values "
                                   "('M1', 'C1', N'甲', '-1', 100.5, 500, 20), ('M2', 'C2', N'乙', '-1', 10, 5, 30)");
        WorkAsAdministratorInHeadShop();
        AccOpt.Insert("BACKYAJIN", 1);
        Param.Insert("SuperSQL", "");
    }
    void TearDown() override
    {
        // AccOpt is global, so the option is reset before the next test.
        AccOpt.Insert("BACKYAJIN", QVariant());
        ShopDatabaseTest::TearDown();
    }
};

// Types "12" and then "5.5" into the box: the first is taken, the point is
// refused aloud and its fraction with it.
void TypeWholeThenDecimal(QWidget *form, const QString &name)
{
    auto *box = Find<WholeNumberEdit>(form, name);
    // "12" has no point, so it is taken as typed.
    KeyIn(form, name, "12");
    EXPECT_EQ(box->Value(), 12);
    QStringList warnings;
    // Records the warning's text, takes a shot and closes it.
    ModalAnswer warning([&warnings](QWidget *modal) {
        warnings << MessageBoxText(modal);
        Shot(modal, "whole-yuan-refusal.png");
        modal->close();
    });
    KeyIn(form, name, "5.5");
    // The refusal box opens asynchronously, so the test waits up to 5000 ms for it.
    EXPECT_TRUE(WaitFor([&warning] { return warning.answered(); }, 5000));
    EXPECT_EQ(warnings, QStringList{WholeNumberEdit::DecimalRefusal(WholeUnit::Yuan)});
    // The point and the 5 after it are dropped, leaving 5 rather than 55.
    EXPECT_EQ(box->Value(), 5);
    EXPECT_EQ(box->text(), "5");
}

QStringList YuanBoxes(QWidget *form)
{
    QStringList names;
    // Only boxes counted in yuan are listed, so a box in another unit, such as the coupon's least
    // spend, is left out.
    for (const WholeNumberEdit *box : form->findChildren<WholeNumberEdit *>())
        if (box->Unit() == WholeUnit::Yuan)
            names << box->objectName();
    // Sorted so it can be compared with each case's sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

}   // namespace

TEST_F(WholeYuanBoxesTest, ADecimalTypedIntoAnAmountIsRefusedAndNothingIsStoredTenfold)
{
    // One Ok for the confirmation, one for the result box.
    const QList<QMessageBox::StandardButton> confirmAndClose{QMessageBox::Ok, QMessageBox::Ok};
    const struct {
        const char *form;
        std::function<void()> open;   // the Param the form opens with
        QStringList yuanBoxes;   // sorted
        std::function<void(QWidget *)> fill;
        std::function<void(QWidget *)> save;
        std::function<QString()> stored;
        QString expected;
    } cases[] = {
        {"TfrmF_ChangeCard", [] { Param.Insert(CardOperationOf("TfrmF_ChangeCard").handOverKey, "C1"); },
         QStringList{"edtA"}, [](QWidget *form) { KeyIn(form, "edtN", "N1"); },
         [&](QWidget *form) { ClickAnswering(form, "btnOK", confirmAndClose); },
         [this] { return Scalar("select AMT from T_L_CHANGERECORD"); }, "5"},
        {"TfrmF_T_L_BACK", [] { Param.Insert(CardOperationOf("TfrmF_T_L_BACK").handOverKey, "M2"); },
         QStringList{"edtYAJIN"}, [](QWidget *) {},
         [&](QWidget *form) { ClickAnswering(form, "btnOK", confirmAndClose); },
         [this] { return Scalar("select cast(YAJIN as varchar) + '/' + cast(AMT as varchar) from T_L_BACK"); }, "5/10"},
        {"TfrmF_T_L_COUPON_TYPE", [] { Param.Insert("SelID", ""); }, QStringList{"edtAMT"},
         [](QWidget *form) {
             // The coupon needs a name to be saved; its least spend takes fen, so 5.5 is kept as
             // typed.
             KeyIn(form, "edtNAME", "五元券");
             KeyIn(form, "edtAMTLIMIT", "5.5");
         },
         [](QWidget *form) {
             EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"电子券创建成功！"});
         },
         [this] {
             // The expected "5/5.5" pairs the refused-and-truncated amount with the least spend in
             // fen.
             return Scalar("select cast(AMT as varchar) + '/' + cast(AMTLIMIT as varchar) from T_L_COUPON_TYPE");
         },
         "5/5.5"},
        {"TfrmF_SuperFind", [] {}, QStringList{"edtAMT1", "edtAMT2", "edtCOSTAMT1", "edtCOSTAMT2"}, [](QWidget *) {},
         [](QWidget *form) { Click(form, "btnReadCard"); },
         [] {
             QStringList bounds;
             // An unreadable hand-back yields no criteria, which gives an empty string.
             const MemberCriteria criteria = CriteriaFromText(Param.GetString("SuperSQL")).value_or(MemberCriteria());
             for (auto at = criteria.cbegin(); at != criteria.cend(); ++at)
                 bounds << at.key() + '=' + at.value().toString();
             return bounds.join(' ');
         },
         "edtAMT1=5 edtAMT2=5 edtCOSTAMT1=5 edtCOSTAMT2=5"},
    };
    // The cases run one after another on the same database.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        c.open();
        ModalAnswer form(
            [&](QWidget *w) {
                // Checking the box list first makes any new yuan box in a form fail here until its
                // case is updated.
                EXPECT_EQ(YuanBoxes(w), c.yuanBoxes);
                c.fill(w);
                for (const QString &box : c.yuanBoxes)
                    TypeWholeThenDecimal(w, box);
                Shot(w, (QStringLiteral("whole-yuan-") + c.form + ".png").toUtf8().constData());
                c.save(w);
                // Closes the form if saving left it open, so ShowFormModal returns.
                if (w->isVisible())
                    w->close();
            },
            60000);
        ShowFormModal(QLatin1String(c.form));
        EXPECT_TRUE(form.answered());
        // Checks what was stored or handed back after the form closed.
        EXPECT_EQ(c.stored(), c.expected);
    }
}
