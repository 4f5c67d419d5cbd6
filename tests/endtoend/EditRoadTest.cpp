// Records edited from their lists in the running program, on a fresh
// shipped database started like main(): a new shop saved, a repeated code
// refused, a shop's phone edited, an employee whose shop is required and
// then picked through its lookup; the stamps and the log row after exit.
#include "RoadSupport.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Makes the grid row whose field shows the text the current one, as a click
// on it does; false when no row shows it.
bool SelectRow(QWidget *form, const QString &field, const QString &text)
{
    auto *grid = Find<GridView>(form, QStringLiteral("grdData"));
    DataSet *rows = grid->Data();
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (rows->ValueAt(row, rows->FindField(field)).toString() == text) {
            grid->Table()->setCurrentIndex(grid->Table()->model()->index(row, 0));
            return rows->FieldByName(field).AsString() == text;
        }
    return false;
}

using Typing = QList<std::pair<QString, QString>>;

// Types into the edit form and presses OK; the next step answers the box
// it shows. A form still open after that (a refusal) is cancelled.
std::function<void(QWidget *)> TypeAndSave(const Typing &typing)
{
    return [typing](QWidget *form) {
        for (const auto &[control, text] : typing)
            Type(form, control, text);
        QPointer<QWidget> open = form;
        Click(form, QStringLiteral("btnOK"));
        if (open && open->isVisible())
            Click(form, QStringLiteral("btnCancel"));
    };
}

// Keeps the text of the edit form's control and cancels the form.
std::function<void(QWidget *)> ReadAndCancel(const QString &control, QString &text)
{
    return [control, &text](QWidget *form) {
        if (auto *lookup = form->findChild<TMycxDBLookupEdit *>(control))
            text = lookup->currentText();
        else
            text = Find<QLineEdit>(form, control)->text();
        Click(form, QStringLiteral("btnCancel"));
    };
}

// The employee form: saved without a shop (refused), the shop picked with
// "…", saved again. The boxes are answered by the chain's other steps.
std::function<void(QWidget *)> NewEmployeeWithItsShopPicked()
{
    return [](QWidget *form) {
        Type(form, QStringLiteral("edtCODE"), QStringLiteral("101"));
        Type(form, QStringLiteral("edtNAME"), QStringLiteral("小王"));
        Click(form, QStringLiteral("btnOK"));
        Find<TMycxDBLookupEdit>(form, QStringLiteral("edtT_L_SHOP_ID"))->Button()->click();
        Click(form, QStringLiteral("btnOK"));
    };
}

// The lookup dialog: keeps the names it lists, picks the one named.
std::function<void(QWidget *)> PickFromLookup(const QString &name, QStringList &listed)
{
    return [name, &listed](QWidget *dialog) {
        DataSet *rows = Find<GridView>(dialog, QStringLiteral("grdData"))->Data();
        for (int row = 0; row < rows->RecordCount(); ++row)
            listed << rows->ValueAt(row, rows->FindField(QStringLiteral("NAME"))).toString();
        SelectRow(dialog, QStringLiteral("NAME"), name);
        Click(dialog, QStringLiteral("btnOK"));
    };
}

// Clicks the list's button and answers the windows it opens with the
// steps, one each; the texts of the message boxes among them.
QStringList AnswerEdit(QWidget *list, const QString &button, QList<std::function<void(QWidget *)>> steps)
{
    ModalChain chain(std::move(steps));
    Click(list, button);
    return chain.Texts();
}

// The text of the edit form's control when the list's row named so is
// opened again; the form is cancelled.
QString TextOnReopening(QWidget *list, const QString &name, const QString &control)
{
    QString text;
    if (SelectRow(list, QStringLiteral("NAME"), name))
        AnswerEdit(list, QStringLiteral("btnEdit"), {ReadAndCancel(control, text)});
    return text;
}

}   // namespace

TEST(EditRoad, ShopsAndAnEmployeeEditedFromTheirLists)
{
    LoggedInProgram run;
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    TfrmBaseList *shops = OpenListFromMenu(window, QStringLiteral("门店档案"));
    ASSERT_NE(shops, nullptr);
    EXPECT_EQ(AnswerEdit(shops, QStringLiteral("btnNew"),
                         {TypeAndSave({{"edtCODE", "002"}, {"edtNAME", "东城店"}}), Press(QMessageBox::Ok)}),
              (QStringList{"", "恭喜，数据保存成功"}));
    EXPECT_EQ(AnswerEdit(shops, QStringLiteral("btnNew"),
                         {TypeAndSave({{"edtCODE", "001"}, {"edtNAME", "重复店"}}), Press(QMessageBox::Ok)}),
              (QStringList{"", "“门店编号”不允许重复！"}));
    ASSERT_TRUE(SelectRow(shops, QStringLiteral("NAME"), QStringLiteral("东城店")));
    EXPECT_EQ(
        AnswerEdit(shops, QStringLiteral("btnEdit"), {TypeAndSave({{"edtTEL", "0571-8888"}}), Press(QMessageBox::Ok)}),
        (QStringList{"", "恭喜，数据保存成功"}));
    EXPECT_EQ(TextOnReopening(shops, QStringLiteral("东城店"), QStringLiteral("edtTEL")), QStringLiteral("0571-8888"));

    TfrmBaseList *employees = OpenListFromMenu(window, QStringLiteral("员工档案"));
    ASSERT_NE(employees, nullptr);
    QStringList listed;
    EXPECT_EQ(AnswerEdit(employees, QStringLiteral("btnNew"),
                         {NewEmployeeWithItsShopPicked(), Press(QMessageBox::Ok),
                          PickFromLookup(QStringLiteral("东城店"), listed), Press(QMessageBox::Ok)}),
              (QStringList{"", "“所属门店”不允许为空！", "",
                           "恭喜，数据保存成功\n该操作员未设置密码，设置密码后才能登录！"}));
    EXPECT_EQ(listed, (QStringList{"总店", "东城店"}));
    EXPECT_EQ(TextOnReopening(employees, QStringLiteral("小王"), QStringLiteral("edtT_L_SHOP_ID")),
              QStringLiteral("东城店"));

    ASSERT_TRUE(run.Exit());

    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto count = [&db](const QString &sql) { return db->query(sql).rows.first().value(0).toInt(); };
    EXPECT_EQ(count("select count(*) from T_L_SHOP where CODE='002' and TEL='0571-8888' and CREATEUSER='-1' and "
                    "CREATEDATE is not null"),
              1);
    EXPECT_EQ(count("select count(*) from T_L_SHOP"), 2);   // the refused one is not saved
    EXPECT_EQ(count("select count(*) from T_L_EMPLOY e join T_L_SHOP s on s.ID=e.T_L_SHOP_ID "
                    "where e.CODE='101' and s.CODE='002' and e.CREATEUSER='-1' and e.CREATEDATE is not null"),
              1);
    EXPECT_EQ(count("select count(*) from T_L_LOG where LOGTYPE=3 and "
                    "DESCRIPTION=N'用户进行了[门店档案--新增]操作，操作的数据为：[东城店]'"),
              1);
}
