/*
 * Lets the operator relabel, hide, resize and reorder a module's grid columns, on a master page
 * and a detail page (module name plus D). Each StylePage loads its T_L_STYLE rows twice, into
 * stored and into edited; the grid shows only edited. On OK, PageUpdates matches each edited row
 * to the stored row with the same COL and emits an update only where something differs. After a
 * successful write, the layout and column caches of both modules are refreshed and the dialog
 * closes with mrOk.
 */
#include "screens/forms/F_SetStyle.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/GridStyles.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SetStyle);

namespace {

GridLayout StyleGridLayout()
{
    GridLayout layout;
    layout.columns = {ShownColumn(QStringLiteral("COL"), QStringLiteral("列名"), true),
                      ShownColumn(QStringLiteral("LBL"), QStringLiteral("标签"), true),
                      ShownColumn(QStringLiteral("NEWLBL"), QStringLiteral("新标签"), false),
                      ShownColumn(QStringLiteral("WIDTH"), QStringLiteral("宽度"), false),
                      ShownColumn(QStringLiteral("SEQ"), QStringLiteral("顺序"), false),
                      ShownColumn(QStringLiteral("HIDE"), QStringLiteral("隐藏"), false, ColumnEditor::CheckBox)};
    layout.order = {0, 1, 2, 3, 4, 5};
    return layout;
}

// Blank or non-numeric text gives 0, e.g. " 12 " gives 12 and "" gives 0.
int IntOf(const QVariant &value)
{
    return value.toString().trimmed().toInt();
}

}   // namespace

TfrmF_SetStyle::TfrmF_SetStyle(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SetStyle"), parent)
{
    setWindowTitle(QStringLiteral("样式设计"));
    resize(640, 480);
    // The module name is taken from Param once, at construction.
    ModName = ModuleRequest::FromParam(Param).module;
    pgcStyle = new QTabWidget(this);
    pgcStyle->setObjectName(QStringLiteral("pgcStyle"));
    pDataM.module = ModName;
    // The detail page's module is the master's name plus D, e.g. "SALE" gives "SALED".
    pDataD.module = ModName + QLatin1Char('D');
    for (StylePage *page : {&pDataM, &pDataD}) {
        page->grid = new GridView(pgcStyle);
        page->grid->setObjectName(page == &pDataM ? QStringLiteral("grdM") : QStringLiteral("grdD"));
        // The model wraps edited only; stored keeps the loaded values for comparison.
        page->model = std::make_unique<DataSetModel>(page->edited);
        page->grid->SetModel(page->model.get());
        page->grid->SetLayout(StyleGridLayout());
    }
    // The master tab is added even when its load fails. The detail tab is added only when its load
    // succeeds and finds rows; otherwise its grid is hidden.
    LoadPage(pDataM);
    pgcStyle->addTab(pDataM.grid, QStringLiteral("主表样式"));
    if (LoadPage(pDataD) && !pDataD.stored.IsEmpty())
        pgcStyle->addTab(pDataD.grid, QStringLiteral("明细样式"));
    else
        pDataD.grid->hide();
    pgcStyle->setCurrentIndex(0);

    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetStyle::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_SetStyle::reject);
    auto *box = new QVBoxLayout(this);
    box->addWidget(pgcStyle);
    box->addLayout(ButtonRow({btnOK, btnCancel}));
    ApplyFormLook(this);
}

bool TfrmF_SetStyle::LoadPage(StylePage &page)
{
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_L_STYLE where mod=") + QuotedStr(page.module)
                           + QStringLiteral(" order by seq"),
                       error))
        return false;
    FieldDefs fields{{QStringLiteral("COL"), FieldType::String},    {QStringLiteral("LBL"), FieldType::String},
                     {QStringLiteral("NEWLBL"), FieldType::String}, {QStringLiteral("WIDTH"), FieldType::Integer},
                     {QStringLiteral("SEQ"), FieldType::Integer},   {QStringLiteral("HIDE"), FieldType::Integer}};
    std::vector<Record> rows;
    DataSet *stored = WorkDB->GetDS();
    for (stored->First(); !stored->Eof(); stored->Next()) {
        const auto value = [stored](const char *name) {
            return stored->FieldByName(QString::fromLatin1(name)).Value();
        };
        // NEWLBL starts as a copy of LBL, so an untouched label compares equal later. HIDE is
        // folded to 0 or 1, e.g. 2 becomes 1.
        rows.push_back({value("COL"), value("LBL"), value("LBL"), IntOf(value("WIDTH")), IntOf(value("SEQ")),
                        IntOf(value("HIDE")) != 0 ? 1 : 0});
    }
    // The copy is taken before the move, so both sets load the same rows.
    std::vector<Record> copy = rows;
    // stored loads first; if that fails, edited is not loaded and the result is false.
    return page.stored.Load(fields, std::move(rows), error) && page.edited.Load(fields, std::move(copy), error);
}

// The updates of the rows the operator changed.
QString TfrmF_SetStyle::PageUpdates(StylePage &page) const
{
    QString sql;
    // Ends any pending cell edit so it is compared too.
    page.edited.CheckBrowseMode();
    const int col = page.edited.FindField(QStringLiteral("COL"));
    // A set with no COL field, such as one never loaded, gives no updates.
    if (col < 0)
        return sql;
    for (int row = 0; row < page.edited.RecordCount(); ++row) {
        const auto edited = [&](const char *name) {
            return page.edited.ValueAt(row, page.edited.FindField(QString::fromLatin1(name)));
        };
        // Locate also moves stored's cursor, which the stored lambda then reads. Edited rows whose
        // COL is not in stored are skipped.
        if (!page.stored.Locate(QStringLiteral("COL"), {edited("COL")}, Qt::CaseInsensitive))
            continue;
        const auto stored = [&](const char *name) {
            return page.stored.FieldByName(QString::fromLatin1(name)).Value();
        };
        // NEWLBL is compared with the stored LBL. HIDE, WIDTH and SEQ compare as integers, so "5"
        // and 5 count as equal.
        const bool changed = edited("NEWLBL").toString() != stored("LBL").toString()
                             || IntOf(edited("HIDE")) != IntOf(stored("HIDE"))
                             || IntOf(edited("WIDTH")) != IntOf(stored("WIDTH"))
                             || IntOf(edited("SEQ")) != IntOf(stored("SEQ"));
        if (changed)
            sql += StyleRowUpdate(page.module, edited("COL").toString(), edited("NEWLBL").toString(),
                                  IntOf(edited("HIDE")) != 0, IntOf(edited("WIDTH")), IntOf(edited("SEQ")));
    }
    return sql;
}

void TfrmF_SetStyle::btnOKClick()
{
    // Master and detail updates go together in one doSQL call.
    const QString sql = PageUpdates(pDataM) + PageUpdates(pDataD);
    // When nothing changed, the dialog stays open and shows no message.
    if (sql.trimmed().isEmpty())
        return;
    // The error text goes into the shared LastErrMsg.
    if (!WorkDB->doSQL(sql, LastErrMsg)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("保存失败，请联系管理员！"), LastErrMsg));
        return;
    }
    ShowInfo(QStringLiteral("样式保存成功！"));
    // Both modules' caches are refreshed, even when the detail page was hidden.
    for (const QString &module : {pDataM.module, pDataD.module}) {
        EditLayoutCache.Refresh(module);
        ColDictCache.Refresh(module);
    }
    SetModalResult(mrOk);
}
