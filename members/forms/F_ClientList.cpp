/*
 * Member list built on TfrmBaseList. The constructor adds SMS, stop, restart, filter and
 * advanced-search buttons, reroutes the base handlers to this class and fills the filter menu from
 * shared filters and saved searches. Queries pass through RunListQuery and LoadRows. These
 * remember the SQL in lastSql_ for Reload and the first showEvent, and apply the shop filter on
 * T_L_SHOP_ID after each successful load. Requests to modal forms and their answers travel through
 * Param. Accepted edits and a successful stop or restart are followed by Reload.
 */
#include "members/forms/F_ClientList.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/ServerProtocol.h"
#include "core/data/ShopAccess.h"
#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "core/shell/SmsHandover.h"
#include "members/MemberCriteria.h"
#include "members/MemberFormHandover.h"
#include "members/MemberList.h"
#include "members/SavedSearches.h"
#include "members/SuperFindHandover.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/GridCommands.h"
#include "screens/TreeSelPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

TESSVIK_REGISTER_FORM(TfrmF_ClientList);

namespace {

// Name of the dynamic property in which each filter menu action keeps its criteria text.
const char *const kCriteria = "criteria";

// Bundles the login shop, ShopPri, the admin flag and whether the database object FUN_GETSHOPPRI
// exists, for the query builders.
MemberListOperator CurrentOperator()
{
    return {AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), AppInfo.GetString(QStringLiteral("ShopPri")),
            IsAdminUser(), ObjectExists(QStringLiteral("FUN_GETSHOPPRI"))};
}

// Reads the two columns of every record by position, without moving the cursor. If either column
// is missing, it returns an empty list and no menu items are made.
QList<QStringList> Rows(DBPkg *data, const QString &first, const QString &second)
{
    QList<QStringList> rows;
    DataSet *ds = data->GetDS();
    const int a = ds->FindField(first);
    const int b = ds->FindField(second);
    if (a < 0 || b < 0)
        return rows;
    for (int r = 0; r < ds->RecordCount(); ++r)
        rows.append({ds->ValueAt(r, a).toString(), ds->ValueAt(r, b).toString()});
    return rows;
}

struct StopTexts {
    QString privilege;
    QString verb;
};

// Stopping checks the stop right and uses the stop verb; restarting uses the start right and verb.
StopTexts TextsOf(bool stop)
{
    return stop ? StopTexts{ScreenRight::kMemberStop, QStringLiteral("停用")}
                : StopTexts{ScreenRight::kMemberStart, QStringLiteral("启用")};
}

}   // namespace

TfrmF_ClientList::TfrmF_ClientList(QWidget *parent) : TfrmBaseList(parent)
{
    setObjectName(QStringLiteral("frmF_ClientList"));
    AddMemberButtons();
    Rewire();
    MakeMenu();
}

void TfrmF_ClientList::AddMemberButtons()
{
    auto *bar = findChild<QToolBar *>(QStringLiteral("barList"));
    // The import button carries its toolbar action in the "barAction" property, because insertion
    // needs an action, not a widget.
    QAction *before = findChild<QToolButton *>(QStringLiteral("btnImport"))->property("barAction").value<QAction *>();
    const QList<QAction *> actions = bar->actions();
    // The group goes before the separator that opens the import group.
    before = actions.value(actions.indexOf(before) - 1, before);
    // Each later insertWidget also goes before the same anchor. The new group therefore reads as
    // separator, SMS, stop, restart, filter, advanced search.
    bar->insertSeparator(before);
    const auto add = [&](const QString &name, const QString &caption, void (TfrmF_ClientList::*handler)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        // The tooltip drops the mnemonic marker, e.g. "短信[&S]" becomes "短信[S]".
        button->setToolTip(QString(caption).remove(QLatin1Char('&')));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->insertWidget(before, button);
        if (handler)
            connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    add(QStringLiteral("btnSMS"), QStringLiteral("短信[&S]"), &TfrmF_ClientList::btnSMSClick);
    add(QStringLiteral("btnStop"), QStringLiteral("停用[&L]"), &TfrmF_ClientList::btnStopClick);
    add(QStringLiteral("btnUnlock"), QStringLiteral("启用[&U]"), &TfrmF_ClientList::btnUnlockClick);
    // The filter button has no click handler; InstantPopup opens its menu on any click.
    QToolButton *filter = add(QStringLiteral("btnFilter"), QStringLiteral("过滤[&F]"), nullptr);
    auto *menu = new QMenu(filter);
    menu->setObjectName(QStringLiteral("pmuFilter"));
    filter->setMenu(menu);
    filter->setPopupMode(QToolButton::InstantPopup);
    add(QStringLiteral("btnSuperFind"), QStringLiteral("高级搜索"), &TfrmF_ClientList::btnSuperFindClick);

    // The grid's popup menu pmuPri gets an SMS entry that runs the same handler.
    auto *popup = findChild<QMenu *>(QStringLiteral("pmuPri"));
    QAction *sms = popup->addAction(QStringLiteral("发送短信[&S]"));
    sms->setObjectName(QStringLiteral("mnuSMS"));
    connect(sms, &QAction::triggered, this, &TfrmF_ClientList::btnSMSClick);
}

// The base list's new, edit, find, refresh and tree handlers give way to the
// member list's own.
void TfrmF_ClientList::Rewire()
{
    const auto replace = [this](QAbstractButton *button, void (TfrmF_ClientList::*handler)()) {
        // Removes every connection from this button's clicked signal to this form first, so a
        // click does not run both the base handler and the member handler.
        disconnect(button, &QAbstractButton::clicked, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    replace(findChild<QToolButton *>(QStringLiteral("btnNew")), &TfrmF_ClientList::btnNewClick);
    replace(findChild<QToolButton *>(QStringLiteral("btnEdit")), &TfrmF_ClientList::btnEditClick);
    replace(findChild<QToolButton *>(QStringLiteral("btnRefresh")), &TfrmF_ClientList::Reload);
    // find rebuilds the query on every call, so the current find-box values are used.
    const auto find = [this] { RunListQuery(MakeQueryString()); };
    auto *btnFind = findChild<QPushButton *>(QStringLiteral("btnFind"));
    disconnect(btnFind, &QAbstractButton::clicked, this, nullptr);
    connect(btnFind, &QAbstractButton::clicked, this, find);
    QAbstractItemView *table = findChild<GridView *>(QStringLiteral("grdData"))->Table();
    disconnect(table, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(table, &QAbstractItemView::doubleClicked, this, &TfrmF_ClientList::btnEditClick);
    auto *tree = findChild<TreeSelPanel *>();
    // disconnect returns true only if the base list had wired the tree, so a tree that was not
    // wired stays unwired.
    if (tree && disconnect(tree, &TreeSelPanel::Ticked, this, nullptr))
        connect(tree, &TreeSelPanel::Ticked, this, find);
}

void TfrmF_ClientList::MakeMenu()
{
    auto *menu = findChild<QMenu *>(QStringLiteral("pmuFilter"));
    AddFilterItems(menu, ClientFiltersSql(), QStringLiteral("NAME"), QStringLiteral("FILTERRSQL"));
    menu->addSeparator();
    AddFilterItems(menu, SavedSearchesSql(CurrentOperatorId()), QStringLiteral("NAME"), QStringLiteral("QUERYSQL"));
}

void TfrmF_ClientList::AddFilterItems(QMenu *menu, const QString &sql, const QString &nameField,
                                      const QString &criteriaField)
{
    QString error;
    // A failed read adds no items and shows nothing.
    if (!WorkDB->DBSQL(sql, error))
        return;
    for (const ClientFilterButton &button : FilterButtons(Rows(WorkDB, nameField, criteriaField))) {
        QAction *item = menu->addAction(button.name);
        item->setProperty(kCriteria, button.criteria);
        // The criteria are read back from the property when the item is triggered.
        connect(item, &QAction::triggered, this, [this, item] { mnuClick(item->property(kCriteria).toString()); });
    }
}

ListQuery TfrmF_ClientList::MakeQueryString()
{
    const ListQuery query = ClientListQuery(QuerySource(), CurrentOperator());
    // Stored here because the base list builds its first query through this override; showEvent
    // compares it with SelfSQL.
    lastSql_ = query.sql;
    return query;
}

void TfrmF_ClientList::showEvent(QShowEvent *event)
{
    const bool first = !shown_;
    shown_ = true;
    TfrmBaseList::showEvent(event);
    // Only the first show, and only once a query has been built, goes on.
    if (!first || lastSql_.isEmpty())
        return;
    // The base list ran the first query and reports its failure itself.
    if (pData->SelfSQL == lastSql_)
        ApplyShopFilter(pData, QStringLiteral("T_L_SHOP_ID"));
}

bool TfrmF_ClientList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter on any watched object runs the find and is consumed; every other event
        // goes to the base list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunListQuery(MakeQueryString());
            return true;
        }
    }
    return TfrmBaseList::eventFilter(watched, event);
}

void TfrmF_ClientList::RunListQuery(const ListQuery &query)
{
    if (!query.Ok()) {
        // The dataset is closed, so old rows do not stay next to the error.
        pData->GetDS()->Close();
        ShowError(query.error);
        return;
    }
    LoadRows(query.sql);
}

void TfrmF_ClientList::LoadRows(const QString &sql)
{
    // Stored before running, so Reload retries the same SQL even after a failed load.
    lastSql_ = sql;
    QString error;
    if (pData->DBSQL(sql, error))
        ApplyShopFilter(pData, QStringLiteral("T_L_SHOP_ID"));
    else
        ShowLoadFailure();
}

void TfrmF_ClientList::ShowLoadFailure()
{
    pData->GetDS()->Close();
    ShowError(QStringLiteral("数据读取失败，请联系管理员！"));
}

void TfrmF_ClientList::Reload()
{
    // Does nothing until a query has been built.
    if (!lastSql_.isEmpty())
        LoadRows(lastSql_);
}

bool TfrmF_ClientList::HasRows()
{
    DataSet *rows = pData->GetDS();
    return rows->Active() && !rows->IsEmpty();
}

QString TfrmF_ClientList::Field(const QString &name)
{
    DataSet *rows = pData->GetDS();
    // A missing field gives an empty string instead of a lookup on an absent field.
    return rows->FindField(name) < 0 ? QString() : rows->FieldByName(name).AsString();
}

// A form not registered (the SMS form in a build without it) gets the
// registry's error.
bool TfrmF_ClientList::OpenModal(const QString &className)
{
    if (!FormRegistry::IsRegistered(className)) {
        ShowError(QString::fromUtf8(ClassNotFoundError(className).what()));
        return false;
    }
    ShowFormModal(className);
    return true;
}

void TfrmF_ClientList::OpenAndReload(const QString &className)
{
    // Rows reload only when the modal form was accepted; a cancelled form leaves the rows as they
    // are.
    if (OpenModal(className) && ModalAccepted())
        Reload();
}

void TfrmF_ClientList::btnNewClick()
{
    if (!AllowedOrWarned(ModuleRight::New(ModName)))
        return;
    RecordRequest{ModName, QString()}.ToParam(Param);
    OpenAndReload(QStringLiteral("TfrmBaseEdit"));
}

void TfrmF_ClientList::btnEditClick()
{
    if (!AllowedOrWarned(ModuleRight::Edit(ModName)))
        return;
    // Param is reset to an empty member request before the row check, so it is cleared even when
    // no form opens.
    ModuleRequest{ModName}.ToParam(Param);
    MemberFormRequest().ToParam(Param);
    if (!HasRows())
        return;
    const QString id = Field(QStringLiteral("ID"));
    // The kWalkInMemberId row is refused before any form is opened.
    if (id == kWalkInMemberId) {
        ShowWarning(QStringLiteral("系统数据，不允许编辑！"));
        return;
    }
    MemberFormRequest{id}.ToParam(Param);
    OpenAndReload(EditForm);
}

void TfrmF_ClientList::btnStopClick()
{
    SetStop(true);
}

void TfrmF_ClientList::btnUnlockClick()
{
    SetStop(false);
}

void TfrmF_ClientList::SetStop(bool stop)
{
    const StopTexts texts = TextsOf(stop);
    // Checks the right first and then the rows; neither failing check asks the operator anything.
    if (!AllowedOrWarned(texts.privilege) || !HasRows())
        return;
    const QString id = Field(QStringLiteral("ID"));
    const QString member = QStringLiteral("卡号为[") + Field(QStringLiteral("CODE")) + QStringLiteral("]的会员");
    if (!AskOkCancel(QStringLiteral("确定要") + texts.verb + member + QStringLiteral("？")))
        return;
    QString error;
    // Success only when the member's row now holds the state.
    const bool done = WorkDB->doSQL(SetClientStopSql(id, stop), error) && WorkDB->DBSQL(ClientStopStateSql(id), error)
                      && !WorkDB->GetDS()->IsEmpty()
                      && WorkDB->GetDS()->FieldByName(QStringLiteral("ISSTOP")).AsInteger() == (stop ? 1 : 0);
    if (!done) {
        ShowError(ServerProtocol::FailureText(member + texts.verb + QStringLiteral("失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(member + texts.verb + QStringLiteral("成功！"));
    Reload();
}

void TfrmF_ClientList::btnSMSClick()
{
    if (!AllowedOrWarned(QStringLiteral("TfrmF_SmsSend")) || !HasRows())
        return;
    const QList<int> selected = findChild<GridView *>(QStringLiteral("grdData"))->SelectedRows();
    QString numbers;
    // With several highlighted rows, the cursor visits each (SetRecNo is one-based) and the
    // mobiles are joined by SmsMobileList. The cursor ends on the last of them. A single row's
    // mobile must pass IsSmsMobile, otherwise nothing opens.
    if (selected.size() > 1) {
        QStringList mobiles;
        for (int row : selected) {
            pData->GetDS()->SetRecNo(row + 1);
            QApplication::processEvents();
            mobiles << Field(QStringLiteral("MOBILE"));
        }
        numbers = SmsMobileList(mobiles);
    } else {
        numbers = Field(QStringLiteral("MOBILE"));
        if (!IsSmsMobile(numbers))
            return;
    }
    SmsWindowRequest{numbers, true}.ToParam(Param);
    OpenModal(QStringLiteral("TfrmF_SmsSend"));
}

ListQuery TfrmF_ClientList::ConditionQuery(const QString &criteria, bool search)
{
    const QDate today = DatabaseToday();
    // An invalid database date and criteria that SearchCondition cannot turn into a condition both
    // give an error query. RunListQuery reports it and closes the dataset.
    const std::optional<QString> condition = today.isValid() ? SearchCondition(criteria, today) : std::nullopt;
    if (!condition)
        return {{}, QStringLiteral("数据读取失败，请联系管理员！")};
    const QStringList columns = CatalogueColumns(View);
    // search picks the advanced-search builder over the filter builder; both get the same view
    // columns and operator.
    return search ? ClientSearchQuery(View, columns, CurrentOperator(), *condition)
                  : ClientFilterQuery(View, columns, CurrentOperator(), *condition);
}

void TfrmF_ClientList::mnuClick(const QString &criteria)
{
    RunListQuery(ConditionQuery(criteria, false));
}

void TfrmF_ClientList::btnSuperFindClick()
{
    if (OpenModal(QStringLiteral("TfrmF_SuperFind")) && ModalAccepted())
        RunListQuery(ConditionQuery(SuperFindAnswer::FromParam(Param).criteria, true));
}
