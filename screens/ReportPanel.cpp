/*
 * Supports the report screens. It reads a report module's SQL, label, child and print view from
 * the module dictionary and collects the find panel's values by placeholder name. It wires the
 * panel's lookup boxes to their buttons and to F2, Delete and Backspace, then runs the query into
 * a DBPkg with the shop filter applied. On the focused row it cancels a bill, after rights, shift
 * and confirmation checks, or reprints its receipt through a ReceiptPrinter. Shop lookups are
 * restricted for non-admin users according to whether the FUN_GETSHOPPRI object exists. The
 * tool-bar helpers keep each button's QAction so ShowBarButton can hide or show it later.
 */
#include "screens/ReportPanel.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/ServerProtocol.h"
#include "core/data/ShopAccess.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/MessageBoxes.h"
#include "report/ReceiptPrint.h"
#include "screens/Binding.h"
#include "screens/CancelBillRemarkHandover.h"
#include "screens/GridCommands.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kReadFailed = QStringLiteral("数据读取失败，请联系管理员！");
// The database object whose existence decides whether shops are restricted per operator.
const QString kShopRestriction = QStringLiteral("FUN_GETSHOPPRI");

// The transfer's receiving shop may be any shop.
bool IsReceivingShop(const ButtonEdit *box)
{
    // Matched by name prefix, so edtT_L_SHOP_IN2 counts as a receiving box too.
    return box->objectName().startsWith(QLatin1String("edtT_L_SHOP_IN"));
}

// A shop lookup may not be cleared where the database restricts shops per
// operator; every other lookup may.
bool MayClear(const ButtonEdit *box)
{
    if (IsAdminUser() || IsReceivingShop(box))
        return true;
    return box->Module().trimmed().toUpper() != QLatin1String("T_L_SHOP") || !ObjectExists(kShopRestriction);
}

void PickFindKey(ButtonEdit *box)
{
    // Tells the picker whether the pick may be cleared and whether the box is the receiving shop.
    PickForButtonEdit(box, !MayClear(box), IsReceivingShop(box));
}

QString PlaceholderName(const QObject *control, bool detail)
{
    // Drops the three-letter prefix. On a detail panel it also drops a trailing D, so edtCODED
    // gives CODE there but CODED on the main panel.
    QString name = control->objectName().mid(3);
    if (detail && name.endsWith(QLatin1Char('D'), Qt::CaseInsensitive))
        name.chop(1);
    return name;
}

bool ShiftIsClosed(DBPkg *rows)
{
    DataSet *data = rows->GetDS();
    const QDateTime billTime = data->FindField(QStringLiteral("CREATEDATE")) < 0
                                   ? QDateTime()
                                   : data->FieldByName(QStringLiteral("CREATEDATE")).Value().toDateTime();
    QString error;
    // A missing CREATEDATE column sends an invalid QDateTime to the query.
    if (!WorkDB->DBSQL(ShiftClosedQuery(billTime, FocusedReportText(rows, QStringLiteral("T_L_SHOP_ID"))), error)) {
        LogDataError(QStringLiteral("交班记录查询失败：") + error);
        ShowError(ServerProtocol::FailureText(kReadFailed, error), QStringLiteral("错误"));
        // A failed query also counts as closed, so a cancel never goes ahead on an unknown shift
        // state.
        return true;
    }
    if (WorkDB->GetDS()->IsEmpty())
        return false;
    ShowWarning(QStringLiteral("已交班结账，不能撤销单据！"), QStringLiteral("提示"));
    return true;
}

bool HoldsRows(DBPkg *rows)
{
    return rows->GetDS()->Active() && !rows->GetDS()->IsEmpty();
}

QString ReportModuleText(const QString &column)
{
    DataSet *row = ModDictDB->GetDS();
    return row->FindField(column) < 0 ? QString() : row->FieldByName(column).AsString();
}

}   // namespace

ReportModule ReadReportModule(const QString &module)
{
    // LocateModule positions ModDictDB on the module. When the module is not found, an empty
    // ReportModule comes back. RPTSQL and LBL are kept untrimmed, while CHILD and PRINTMOD are
    // trimmed.
    if (!LocateModule(module))
        return {};
    return {ReportModuleText(QStringLiteral("RPTSQL")), ReportModuleText(QStringLiteral("LBL")),
            ReportModuleText(QStringLiteral("CHILD")).trimmed(),
            ReportModuleText(QStringLiteral("PRINTMOD")).trimmed()};
}

QList<ReportFindValue> ReportFindValues(const QWidget *panel, bool detail)
{
    QList<ReportFindValue> finds;
    // Only direct children are read. The types are tried in the order shown and the first match
    // wins; other children are skipped. Key finds carry the picked ID, not the shown text.
    for (QObject *child : panel->children()) {
        const QString name = PlaceholderName(child, detail);
        if (auto *date = qobject_cast<NullableDateEdit *>(child))
            finds << ReportFindValue{
                name, date->WithTime() ? ReportFindValue::DateTime : ReportFindValue::Date, {}, date->Value()};
        else if (auto *box = qobject_cast<ButtonEdit *>(child))
            finds << ReportFindValue{name, ReportFindValue::Key, box->PickedId(), {}};
        else if (auto *line = qobject_cast<QLineEdit *>(child))
            finds << ReportFindValue{name, ReportFindValue::Text, line->text(), {}};
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            finds << ReportFindValue{name, ReportFindValue::Text, combo->currentText(), {}};
    }
    return finds;
}

void WireReportFindPanel(QWidget *panel, QObject *keyFilter)
{
    // Controls made after the form was shown are shown by hand.
    for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->show();
    for (ButtonEdit *box : panel->findChildren<ButtonEdit *>()) {
        // Using keyFilter as the connection's context ends the connection when the filter is
        // destroyed. The filter watches the box's inner text editor, whose parent ReportFindKey
        // later takes as the box.
        QObject::connect(box, &ButtonEdit::ButtonClicked, keyFilter, [box] { PickFindKey(box); });
        box->Text()->installEventFilter(keyFilter);
    }
}

bool ReportFindKey(QObject *watched, int key)
{
    auto *box = qobject_cast<ButtonEdit *>(watched->parent());
    if (!box || !box->isEnabled())
        return false;
    if (key == Qt::Key_F2) {
        PickFindKey(box);
        return true;
    }
    // Clearing is refused for every box, not only shop boxes, whenever FUN_GETSHOPPRI exists. The
    // key then returns false and is passed on.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !ObjectExists(kShopRestriction)) {
        box->SetPicked({}, {});
        return true;
    }
    return false;
}

void PresetReportShops(QWidget *panel, const QStringList &names)
{
    if (IsAdminUser())
        return;
    // Without the restriction object, non-admins are fixed to their own shop from AppInfo. With
    // it, the shop is only preset and can still be picked. Names with no box on the panel are
    // skipped.
    const bool fixed = !ObjectExists(kShopRestriction);
    for (const QString &name : names) {
        auto *box = panel->findChild<ButtonEdit *>(name);
        if (!box)
            continue;
        box->SetPicked(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                       AppInfo.GetString(QStringLiteral("T_L_SHOP_NAME")));
        if (fixed)
            box->setEnabled(false);
    }
}

bool OpenReportQuery(DBPkg *data, const ReportQuery &query, const QString &module)
{
    // Starts from query.error, so a query that is not Ok reports its own reason.
    QString error = query.error;
    if (query.Ok() && data->DBSQL(query.sql, error)) {
        ApplyShopFilter(data, QStringLiteral("T_L_SHOP_ID"));
        return true;
    }
    // Old rows must not pass for the answer of a find that failed.
    data->GetDS()->Close();
    LogDataError(QStringLiteral("报表查询失败：") + module + QLatin1Char(' ') + error);
    ShowError(ServerProtocol::FailureText(kReadFailed, error));
    return false;
}

QString FocusedReportText(DBPkg *data, const QString &field)
{
    DataSet *rows = data->GetDS();
    return rows->FindField(field) < 0 ? QString() : rows->FieldByName(field).AsString();
}

bool HasCancelRoutine(const QString &module)
{
    return IsPlainName(module) && ObjectExists(QStringLiteral("PRO_DELETE_") + module);
}

// The checks run in order: right, rows, shift, confirmation, then the remark. An empty statement
// is treated as a failure with an empty error.
bool CancelFocusedBill(DBPkg *rows, const QString &module)
{
    if (!AllowedOrWarned(ScreenRight::kBillCancel))
        return false;
    if (!HoldsRows(rows) || ShiftIsClosed(rows))
        return false;
    if (!AskOkCancel(CancelBillQuestion(), QStringLiteral("提示"), BoxIcon::Warning, true))
        return false;
    const QString remark = AskCancelRemark();
    QString error;
    const QString statement = CancelBillStatement(module, FocusedReportText(rows, QStringLiteral("ID")),
                                                  CurrentOperatorId(), remark);
    if (statement.isEmpty() || !WorkDB->doSQL(statement, error)) {
        LogDataError(QStringLiteral("单据撤销失败：") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("单据撤销失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return false;
    }
    // BILLCODE is read after the cancel, from the row that is still focused.
    WriteOperLog(3, CancelBillLogText(FocusedReportText(rows, QStringLiteral("BILLCODE")), remark));
    ShowInfo(QStringLiteral("单据撤销成功！"), QStringLiteral("提示"));
    return true;
}

ReportOutcome ReprintFocusedRow(DBPkg *rows, ReceiptPrinter &printer)
{
    const QString &printMod = printer.View();
    const QString id = FocusedReportText(rows, QStringLiteral("ID"));
    // Returns nothing to show when the data set has no rows or the focused row has no ID.
    if (!HoldsRows(rows) || id.isEmpty())
        return {false, {}};
    // The print view is pasted into SQL: only a view of the catalogue.
    if (!IsPlainName(printMod) || !ObjectExists(printMod)) {
        // Only the first 100 characters of the view name are logged.
        LogError(QStringLiteral("补打小票的打印视图不存在：") + printMod.left(100));
        return {false, {}};
    }
    return printer.Reprint(id);
}

QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption, const std::function<void()> &run)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(QString(caption).remove(QLatin1Char('&')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool bar shows its widgets by their actions.
    button->setProperty("barAction", QVariant::fromValue(bar->addWidget(button)));
    // With no callable, no click handler is connected; AddBarMenu relies on this.
    if (run)
        QObject::connect(button, &QToolButton::clicked, bar, run);
    return button;
}

QMenu *AddBarMenu(QToolBar *bar, const QString &name, const QString &caption)
{
    QToolButton *button = AddBarButton(bar, name, caption, nullptr);
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    // InstantPopup opens the menu on any click, since the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

void AddMenuItem(QMenu *menu, const QString &name, const QString &caption, const std::function<void()> &run)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, run);
}

void ShowBarButton(const QWidget *form, const QString &name, bool shown)
{
    // Finds the button by object name and toggles the QAction that AddBarButton stored on it.
    form->findChild<QToolButton *>(name)->property("barAction").value<QAction *>()->setVisible(shown);
}
