/*
 * Edits one operator's privileges as a check tree. The constructor reads the operator ID from
 * Param, points qryPri at MainConn and fills the tree with LoadTree. LoadTree also records in
 * granted whether each privilege code was held when loaded. On OK, SaveSql compares each node's
 * check state with that record and builds one call holding only the codes that changed. btnOKClick
 * runs that call through WorkDB after checking that the current operator may edit rights.
 */
#include "core/login/forms/UserPri.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/login/OperatorSql.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <array>

TESSVIK_REGISTER_FORM(TfrmUserPri);

namespace {

// The item data role under which each node keeps its privilege code.
constexpr int kPriRole = Qt::UserRole;
// Grades run from 1 to this value; rows outside that range are left out of the tree.
constexpr int kDeepestGrade = 8;

QTreeWidgetItem *NewNode(const QString &name, const QString &pri, bool ticked)
{
    auto *node = new QTreeWidgetItem(QStringList{name});
    // Auto-tristate makes a parent's box follow its children, so a parent with only some children
    // ticked shows as partly checked.
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setData(0, kPriRole, pri);
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return node;
}

QAction *AddMenuAction(QWidget *owner, const QString &text, const QString &name)
{
    auto *action = new QAction(text, owner);
    action->setObjectName(name);
    owner->addAction(action);
    return action;
}

}

TfrmUserPri::TfrmUserPri(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmUserPri"), parent), qryPri(std::make_unique<DBPkg>(this))
{
    setWindowTitle(QStringLiteral("用户权限设置"));
    UserID = RowRequest::FromParam(Param).id;
    tvPri = new QTreeWidget(this);
    tvPri->setObjectName(QStringLiteral("tvPri"));
    tvPri->setHeaderHidden(true);
    tvPri->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(AddMenuAction(tvPri, QStringLiteral("全部展开[&E]"), QStringLiteral("mniExpandAll")), &QAction::triggered,
            tvPri, &QTreeWidget::expandAll);
    connect(AddMenuAction(tvPri, QStringLiteral("全部收缩[&C]"), QStringLiteral("mniCollapseAll")), &QAction::triggered,
            tvPri, &QTreeWidget::collapseAll);
    auto *btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *btnCANCEL = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCANCEL->setObjectName(QStringLiteral("btnCANCEL"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvPri);
    layout->addLayout(buttons);
    resize(420, 560);

    connect(btnOK, &QPushButton::clicked, this, &TfrmUserPri::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    // The connection has to be set before LoadTree runs its query.
    qryPri->SetConn(MainConn);
    LoadTree();
    tvPri->collapseAll();
}

TfrmUserPri::~TfrmUserPri() = default;

void TfrmUserPri::LoadTree()
{
    QString error;
    // A failed query leaves the tree empty and shows no message.
    if (!qryPri->DBSQL(PrivilegeTreeQuery(UserID), error))
        return;
    // The node last made for each grade; a row hangs under the last one of the grade above.
    std::array<QTreeWidgetItem *, kDeepestGrade + 1> lastOfGrade{};
    DataSet *rows = qryPri->GetDS();
    // Rows must come parent first: grades 1, 2, 2, 3 put both grade-2 rows under the grade-1 row
    // and the grade-3 row under the second grade-2 row.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int grade = rows->FieldByName(QStringLiteral("GRADE")).AsInteger();
        const QString pri = rows->FieldByName(QStringLiteral("PRI")).AsString();
        const bool sel = rows->FieldByName(QStringLiteral("SEL")).AsInteger() == 1;
        // Every row is recorded, even one that is skipped below; the key is upper-cased so that
        // codes match whatever their case.
        granted.insert(pri.toUpper(), sel);
        // A grade out of range, or one whose parent grade has no node yet, is skipped;
        // lastOfGrade[0] is never used.
        if (grade < 1 || grade > kDeepestGrade || (grade > 1 && !lastOfGrade[grade - 1]))
            continue;
        QTreeWidgetItem *node = NewNode(rows->FieldByName(QStringLiteral("NAME")).AsString(), pri, sel);
        if (grade == 1)
            tvPri->addTopLevelItem(node);
        else
            lastOfGrade[grade - 1]->addChild(node);
        lastOfGrade[grade] = node;
    }
}

QString TfrmUserPri::SaveSql() const
{
    QStringList grants;
    QStringList revokes;
    // The iterator visits every node at every depth.
    for (QTreeWidgetItemIterator it(tvPri); *it; ++it) {
        const QString pri = (*it)->data(0, kPriRole).toString();
        const auto row = granted.constFind(pri.toUpper());
        // Nodes with a blank code, or with a code that was not loaded, are never saved.
        if (pri.trimmed().isEmpty() || row == granted.constEnd())
            continue;
        // A partly ticked parent counts as granted.
        const bool ticked = (*it)->checkState(0) != Qt::Unchecked;
        // Only changes count: a node loaded as granted and still ticked goes into neither list.
        if (ticked && !*row)
            grants << pri;
        else if (!ticked && *row)
            revokes << pri;
    }
    return grants.isEmpty() && revokes.isEmpty() ? QString() : SavePrivilegesSql(UserID, grants, revokes);
}

void TfrmUserPri::btnOKClick()
{
    // The current operator's own right is checked on every OK, before anything is built or saved.
    if (!HasPrivilege(CurrentOperatorId(), ScreenRight::kUserRights)) {
        ShowWarning(QStringLiteral("您无权限执行此操作！"));
        return;
    }
    const QString save = SaveSql();
    QString error;
    if (!save.isEmpty() && !WorkDB->doSQL(save, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("权限保存失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(QStringLiteral("权限保存成功！"));
    // Success is shown and the form accepted even when nothing changed, but only an actual save is
    // logged.
    if (!save.isEmpty())
        WriteOperLog(3, QStringLiteral("用户进行了权限维护操作"));
    SetModalResult(mrOk);
}
