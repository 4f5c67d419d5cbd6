/*
 * A three-page wizard that imports rows from an Excel workbook into a chosen module. Page one
 * picks the module and the workbook; only modules the operator has the import privilege for are
 * offered, and the file can be typed, browsed or dropped. Page two pairs database fields with
 * workbook column titles, by hand or automatically. Page three runs the import with a progress
 * bar. Moving forward rereads the workbook or the module's fields only when the path or the module
 * has changed since LastPath and LastMod, and either change clears the pairs. running_ keeps the
 * dialog from closing during the run, and done clears the import request in Param.
 */
#include "screens/forms/F_ExcelImport.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/Binding.h"
#include "screens/ExcelImportHandover.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

TESSVIK_REGISTER_FORM(TfrmF_ExcelImport);

namespace {

// Indices into nbSet, in the order the constructor adds the pages.
enum Page { First = 0, Second = 1, Third = 2 };

const QString kSampleFolder = QStringLiteral("导入样例");

QLabel *Label(QWidget *page, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, page);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLabel *StepTitle(QWidget *page, const QString &text)
{
    QLabel *title = Label(page, text, 16, 12);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->adjustSize();
    return title;
}

// Each list sits 20 pixels below its caption. The three lists on page two differ only in x: at 16,
// 196 and 376, each 170 wide, they leave 10-pixel gaps.
QListWidget *List(QWidget *page, const QString &name, const QString &caption, int x)
{
    Label(page, caption, x, 40);
    auto *list = new QListWidget(page);
    list->setObjectName(name);
    list->setGeometry(x, 60, 170, 226);
    return list;
}

QPushButton *Button(QWidget *owner, const QString &name, const QString &text, const QRect &place)
{
    QPushButton *button = DialogButton(owner, name, text);
    button->setGeometry(place);
    return button;
}

// Compares the upper-cased suffix, so "a.xlsx" and "B.XLS" both pass. A name with no suffix
// becomes "." and fails.
bool IsWorkbookPath(const QString &path)
{
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().trimmed().toUpper();
    return suffix == QLatin1String(".XLS") || suffix == QLatin1String(".XLSX");
}

}   // namespace

TfrmF_ExcelImport::TfrmF_ExcelImport(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ExcelImport"), parent)
{
    setWindowTitle(QStringLiteral("EXCEL导入"));
    resize(600, 430);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pgcImport"));
    pages->setGeometry(8, 8, 584, 370);
    // nbSet fills the single tab. The pages are switched with the Prev and Next buttons, which
    // call ShowPage.
    nbSet = new QStackedWidget;
    nbSet->setObjectName(QStringLiteral("nbSet"));
    nbSet->setToolTip(QStringLiteral("EXCEL文件可由外部文件拖动至此"));
    nbSet->addWidget(MakeFirstPage());
    nbSet->addWidget(MakeSecondPage());
    nbSet->addWidget(MakeThirdPage());
    nbSet->setAcceptDrops(true);
    // Drops are handled in this form's eventFilter, which accepts them only while the first page
    // shows.
    nbSet->installEventFilter(this);
    pages->addTab(nbSet, QStringLiteral("EXCEL导入"));
    btnPrev = Button(this, QStringLiteral("btnPrev"), QStringLiteral("上一步(&P)"), {188, 392, 92, 26});
    btnNext = Button(this, QStringLiteral("btnNext"), QStringLiteral("下一步(&N)"), {288, 392, 92, 26});
    btnOk = Button(this, QStringLiteral("btnOk"), QStringLiteral("确定(&0)"), {400, 392, 92, 26});
    btnCancel = Button(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"), {500, 392, 92, 26});
    connect(btnPrev, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnNextClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_ExcelImport::reject);
    SetDialogBorder(this);
    ApplyFormLook(this);
    // The module and the workbook path both come from the request left in Param, if there is one.
    FillModules();
    edtFileName->setText(ExcelImportRequest::FromParam(Param).workbook);
    // Called even though the stack already shows page 0, because ShowPage also sets the enabled
    // state of the four buttons.
    ShowPage(First);
}

QWidget *TfrmF_ExcelImport::MakeFirstPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("first"));
    StepTitle(page, QStringLiteral("第一步：选择要导入的资料和EXCEL文件"));
    Label(page, QStringLiteral("要导入的资料："), 16, 52);
    cbxModName = new KeyedComboBox(page);
    cbxModName->setObjectName(QStringLiteral("cbxModName"));
    cbxModName->setGeometry(16, 72, 300, 22);
    Label(page, QStringLiteral("导入的EXCEL文件：（可由外部EXCEL文件拖动至此）"), 16, 112);
    edtFileName = new QLineEdit(page);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setGeometry(16, 132, 500, 22);
    auto *browse = new QToolButton(page);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setText(QStringLiteral("..."));
    browse->setGeometry(520, 132, 28, 22);
    connect(browse, &QToolButton::clicked, this, &TfrmF_ExcelImport::btnBrowseClick);
    // The label opens this folder when clicked, through eventFilter.
    lblExcelImport = Label(page, QStringLiteral("导入样例位于目录：") + ProgramPath(kSampleFolder), 16, 180);
    lblExcelImport->setObjectName(QStringLiteral("lblExcelImport"));
    lblExcelImport->setCursor(Qt::PointingHandCursor);
    lblExcelImport->installEventFilter(this);
    return page;
}

QWidget *TfrmF_ExcelImport::MakeSecondPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("second"));
    StepTitle(page, QStringLiteral("第二步：选择匹配模式"));
    lstCol = List(page, QStringLiteral("lstCol"), QStringLiteral("数据库字段"), 16);
    lstExcel = List(page, QStringLiteral("lstExcel"), QStringLiteral("EXCEL字段"), 196);
    lstMatch = List(page, QStringLiteral("lstMatch"), QStringLiteral("匹配条件"), 376);
    Label(page, QStringLiteral("（*必填）"), 16, 296);
    QPushButton *match = Button(page, QStringLiteral("btnMatch"), QStringLiteral("<==>"), {196, 292, 80, 26});
    QPushButton *autoMatch = Button(page, QStringLiteral("btn1"), QStringLiteral("自动匹配"), {286, 292, 80, 26});
    connect(match, &QPushButton::clicked, this, &TfrmF_ExcelImport::btnMatchClick);
    connect(autoMatch, &QPushButton::clicked, this, &TfrmF_ExcelImport::btn1Click);
    // With ActionsContextMenu, the list's own actions make up its right-click menu.
    lstMatch->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *deleteOne = new QAction(QStringLiteral("删除此条(&D)"), lstMatch);
    deleteOne->setObjectName(QStringLiteral("mnuDelete"));
    auto *deleteAll = new QAction(QStringLiteral("删除所有(&A)"), lstMatch);
    deleteAll->setObjectName(QStringLiteral("mnuDeleteAll"));
    lstMatch->addActions({deleteOne, deleteAll});
    // Deleting the item removes it from the list. With no current item this deletes a null
    // pointer, which does nothing.
    connect(deleteOne, &QAction::triggered, this, [this] { delete lstMatch->currentItem(); });
    connect(deleteAll, &QAction::triggered, lstMatch, &QListWidget::clear);
    return page;
}

QWidget *TfrmF_ExcelImport::MakeThirdPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("third"));
    StepTitle(page, QStringLiteral("第三步：确定条件开始导入"));
    Label(page, QStringLiteral("当前操作："), 16, 60);
    lblNowOpe = Label(page, QString(), 96, 60);
    lblNowOpe->setObjectName(QStringLiteral("lblNowOpe"));
    lblNowOpe->setFixedWidth(440);
    auto *group = new QGroupBox(QStringLiteral("进度"), page);
    group->setGeometry(16, 96, 536, 64);
    pro = new QProgressBar(group);
    pro->setObjectName(QStringLiteral("pro"));
    // The run reports whole percentages, so the range is 0 to 100.
    pro->setRange(0, 100);
    pro->setValue(0);
    pro->setGeometry(12, 26, 512, 22);
    return page;
}

// Only modules the operator may import are offered.
void TfrmF_ExcelImport::FillModules()
{
    FillComboKeysAlt(ImportModuleListSql(AppInfo.GetBool(QStringLiteral("bAccess"))), QStringLiteral("MOD"),
                     QStringLiteral("LBL"), cbxModName);
    // Runs backwards, so removing item i does not shift the items still to be checked.
    for (int i = cbxModName->count() - 1; i >= 0; --i)
        if (!HasPrivilege(CurrentOperatorId(), ModuleRight::Import(cbxModName->itemData(i).toString())))
            cbxModName->removeItem(i);
    // Selects the first remaining module, or none when the operator may import nothing.
    cbxModName->setCurrentIndex(cbxModName->count() > 0 ? 0 : -1);
    const QString wanted = ExcelImportRequest::FromParam(Param).module;
    // A module named in the request is preselected by its key, after the privilege filter has run.
    if (!wanted.isEmpty())
        cbxModName->SelectKey(wanted);
}

void TfrmF_ExcelImport::ShowPage(int page)
{
    nbSet->setCurrentIndex(page);
    // Prev is off on the first page and Next on the last. OK is on only on the last page, and not
    // while a run is in progress.
    btnPrev->setEnabled(page != First);
    btnNext->setEnabled(page != Third);
    btnOk->setEnabled(page == Third && !running_);
}

void TfrmF_ExcelImport::btnPrevClick()
{
    // qMax keeps the index at First; on page 0 the raw result would be -1.
    ShowPage(qMax(int(First), nbSet->currentIndex() - 1));
}

void TfrmF_ExcelImport::btnNextClick()
{
    // The module and the file are validated only when leaving the first page.
    if (nbSet->currentIndex() == First && !CheckFirstPage())
        return;
    // The workbook is read only when the path differs from the one last read. A failed read stays
    // on the current page.
    if (edtFileName->text() != LastPath && !ReadWorkbookFile())
        return;
    // Fields are reloaded only when the module's shown text has changed, and reloading clears the
    // pairs.
    if (cbxModName->currentText() != LastMod)
        FillFields();
    // qMin keeps the index at Third.
    ShowPage(qMin(int(Third), nbSet->currentIndex() + 1));
}

bool TfrmF_ExcelImport::CheckFirstPage()
{
    if (cbxModName->currentText().isEmpty()) {
        ShowWarning(QStringLiteral("请选择要导入的资料！"));
        return false;
    }
    // isFile refuses both missing paths and folders.
    if (!QFileInfo(edtFileName->text()).isFile()) {
        ShowWarning(QStringLiteral("选定的EXCEL文件不存在，请重新选择！"));
        return false;
    }
    return true;
}

// The whole workbook is read here, so a damaged file is refused before
// anything is written and the run never meets it half read.
bool TfrmF_ExcelImport::ReadWorkbookFile()
{
    QString error;
    std::optional<Workbook> read = ReadWorkbook(edtFileName->text(), error);
    if (!read) {
        ShowError(error);
        return false;
    }
    // workbook_ and LastPath change only after a successful read. A failed read keeps the old
    // workbook, and because LastPath is unchanged, the next Next tries again.
    workbook_ = std::move(read);
    LastPath = edtFileName->text();
    lstExcel->clear();
    // Titles come from the active sheet only, and that is the sheet RunImport hands to the run.
    lstExcel->addItems(WorkbookTitles(workbook_->ActiveSheet()));
    lstMatch->clear();
    return true;
}

void TfrmF_ExcelImport::FillFields()
{
    ModName = cbxModName->SelectedKey();
    // When the module has no column dictionary, ImportColumns receives a null data set.
    columns_ = ImportColumns(GetColumnDict(ModName) ? GetColumnDict(ModName)->GetDS() : nullptr);
    fields_ = ImportFields(ModName, columns_);
    lstCol->clear();
    lstMatch->clear();
    for (const ImportField &field : fields_)
        lstCol->addItem(field.Caption);
    // LastMod holds the shown text that btnNextClick compares, while ModName holds the key.
    LastMod = cbxModName->currentText();
}

void TfrmF_ExcelImport::btnMatchClick()
{
    // A selection is needed in both lists; otherwise nothing is added.
    if (!lstCol->currentItem() || !lstExcel->currentItem())
        return;
    // The pair is stored only as the text MatchEntry builds. ChecksPassed and RunImport read the
    // pairs back from this list.
    lstMatch->addItem(MatchEntry(lstCol->currentItem()->text(), lstExcel->currentItem()->text()));
}

void TfrmF_ExcelImport::btn1Click()
{
    QStringList titles;
    for (int i = 0; i < lstExcel->count(); ++i)
        titles << lstExcel->item(i)->text();
    // Automatic matching replaces any pairs made by hand.
    lstMatch->clear();
    lstMatch->addItems(AutoMatch(fields_, titles));
}

void TfrmF_ExcelImport::btnOkClick()
{
    if (!ChecksPassed())
        return;
    if (!AskYesNo(QStringLiteral(
                      "确认资料无误并且开始导入数据？（同时请确认无其他员工导入数据或者操作客户档案，否则可能出错！）"),
                  QStringLiteral("提示"), BoxIcon::Question, true))
        return;
    RunImport();
}

bool TfrmF_ExcelImport::ChecksPassed()
{
    QStringList matches;
    for (int i = 0; i < lstMatch->count(); ++i)
        matches << lstMatch->item(i)->text();
    // When no workbook has been read, the matches are checked against an empty title list.
    const MatchRefusal refusal = CheckMatches(fields_, columns_, matches,
                                              workbook_ ? WorkbookTitles(workbook_->ActiveSheet()) : QStringList());
    if (refusal.message.isEmpty())
        return true;
    ShowError(refusal.message);
    // A refusal returns the wizard to page two. When it names a field index, that row of lstCol is
    // selected, since lstCol follows the order of fields_.
    ShowPage(Second);
    if (refusal.field >= 0)
        lstCol->setCurrentRow(refusal.field);
    return false;
}

void TfrmF_ExcelImport::RunImport()
{
    // Reaching page three needs a forward step from page one. There, LastPath starts empty and the
    // file was checked to exist, so ReadWorkbookFile has succeeded and workbook_ is set.
    ImportRun run{ModName,
                  columns_,
                  {},
                  &workbook_->ActiveSheet(),
                  CurrentOperatorId(),
                  AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))};
    for (int i = 0; i < lstMatch->count(); ++i)
        run.Matches << lstMatch->item(i)->text();
    // Set before any events are processed, so done() refuses to close and ShowPage keeps OK off
    // during the run.
    running_ = true;
    setEnabled(false);
    // OK and Cancel are disabled one by one, so they stay off when setEnabled(true) re-enables the
    // form after a successful run.
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    lblNowOpe->setText(QStringLiteral("正在进行导入前准备……"));
    pro->setValue(0);
    // Lets the preparation text paint before the next text replaces it.
    QApplication::processEvents();
    lblNowOpe->setText(QStringLiteral("开始执行导入操作……"));
    // The leading :: calls the free function rather than this member. Its callback receives a
    // percentage and processes events so the bar repaints.
    const ImportOutcome outcome = ::RunImport(run, [this](int percent) {
        pro->setValue(percent);
        QApplication::processEvents();
    });
    setEnabled(true);
    running_ = false;
    // When Started is false, the error is shown and OK and Cancel come back on, so the operator
    // can try again or leave.
    if (!outcome.Started) {
        btnOk->setEnabled(true);
        btnCancel->setEnabled(true);
        ShowError(outcome.Error);
        return;
    }
    // The module's lookup data is refreshed. A client import also refreshes the client selection
    // view.
    RefreshLookupData(ModName);
    if (ModName.compare(QLatin1String("T_L_CLIENT"), Qt::CaseInsensitive) == 0)
        RefreshLookupData(QStringLiteral("VIW_T_L_CLIENT_SEL"));
    // The message gives the imported count and the path of the log file named by
    // kImportFailureFile.
    ShowInfo(QStringLiteral("成功导入数据") + QString::number(outcome.Imported) + QStringLiteral("条！日志位于")
             + ProgramPath(kImportFailureFile) + QStringLiteral("！"));
    SetModalResult(mrOk);
}

void TfrmF_ExcelImport::btnBrowseClick()
{
    const QString current = edtFileName->text();
    // The dialog starts at the current file only when that file exists.
    const QString start = QFileInfo(current).isFile() ? current : QString();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start,
                                                        QStringLiteral("EXCEL文件(*.xls;*.xlsx) (*.xls *.xlsx)"));
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

void TfrmF_ExcelImport::DropFiles(const QList<QUrl> &urls)
{
    // The first local file with an .xls or .xlsx suffix is taken. If none qualifies, the edit
    // keeps its text.
    for (const QUrl &url : urls)
        if (url.isLocalFile() && IsWorkbookPath(url.toLocalFile())) {
            edtFileName->setText(url.toLocalFile());
            return;
        }
}

void TfrmF_ExcelImport::OpenSampleFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramPath(kSampleFolder) + QLatin1Char('/')));
}

bool TfrmF_ExcelImport::eventFilter(QObject *watched, QEvent *event)
{
    // A release on the sample label opens the folder and consumes the event.
    if (watched == lblExcelImport && event->type() == QEvent::MouseButtonRelease) {
        OpenSampleFolder();
        return true;
    }
    // Drag and drop is handled only while the first page shows; on other pages the events go to
    // the base class.
    if (watched != nbSet || nbSet->currentIndex() != First)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Any drag carrying URLs is accepted. The suffix is checked only at the drop, so dropping
        // a file that is not a workbook changes nothing.
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        DropFiles(drop->mimeData()->urls());
        drop->acceptProposedAction();
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_ExcelImport::done(int result)
{
    // While running_ is set, any close that goes through done, including Cancel's reject, is
    // ignored.
    if (running_)
        return;
    // The request in Param is cleared on every finish, so the next opening does not inherit this
    // module and path.
    ClearExcelImportRequest(Param);
    TfrmBaseFormStyle::done(result);
}
