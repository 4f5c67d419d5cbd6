/*
 * Builds and runs the report template designer, a dialog that wraps the report grid widget in a
 * scroll area and surrounds it with a toolbar, a two-row property bar, menus, a right-click menu
 * and a four-panel status bar. Every command is a member function wired through AddCommand, which
 * also collects the data item, calculation and split-down actions so that EnableByBand can switch
 * them together from the current line's band and cell. Commands that change the template go
 * through Edit, which runs the change on the grid and then refreshes command states and the grid's
 * placement. The template and the field and variable lists arrive by TakeHandOver before the
 * dialog is shown, and showEvent then fills the bars. SaveClick sends the serialized template back
 * through the hand-over's Save callback and clears the Editing flag only when that store reports
 * success, while mouse moves over the grid keep the property bar in step with the current cell.
 */
#include "report/forms/VoucherDesign.h"

#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrintService.h"
#include "platform/ui/ScreenFit.h"
#include "report/DesignerRules.h"
#include "report/QuorvelReport.h"
#include "report/TemplateFormat.h"
#include "report/TextMetrics.h"
#include "report/forms/BandPrintProperty.h"
#include "report/forms/BarCode.h"
#include "report/forms/BiasLine.h"
#include "report/forms/BorderLine.h"
#include "report/forms/CalculatorFormula.h"
#include "report/forms/CellProperty.h"
#include "report/forms/ColorSet.h"
#include "report/forms/DataFieldSet.h"
#include "report/forms/FontAlign.h"
#include "report/forms/HorizontalSplit.h"
#include "report/forms/PageFace.h"
#include "report/forms/PageSize.h"
#include "report/forms/ReportNotices.h"
#include "report/forms/SysVarSet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TVoucherDesignfrm);

namespace {

// Title of the yes/no boxes that confirm deleting a line or a cell.
const QString kAsk = QStringLiteral("询问");

// Makes a checkable tool button whose text doubles as its tooltip; the property bar uses these for
// the font style and alignment toggles.
QToolButton *Toggle(QWidget *owner, const char *name, const QString &text)
{
    auto *button = new QToolButton(owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(text);
    button->setCheckable(true);
    return button;
}

QComboBox *DropDown(QWidget *owner, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// Registers the radio under the given id, because the bar later finds buttons with button(id) and
// reacts to idClicked by that same id, so ids must stay unique within each group.
QRadioButton *Radio(QWidget *owner, QButtonGroup *group, int id, const char *name, const QString &text)
{
    auto *radio = new QRadioButton(text, owner);
    radio->setObjectName(QString::fromLatin1(name));
    group->addButton(radio, id);
    return radio;
}

// Keeps the order of kBandNames, so a combo index and a band name match only while BandItemIndex
// uses the same table.
QStringList BandItems()
{
    QStringList items;
    for (const char16_t *band : kBandNames)
        items << QString::fromUtf16(band);
    return items;
}

// Keeps the order of the items, so an index chosen in a dialog fed by this list is also the index
// into the vector; OpenVariableDialog and DataItemClick depend on that when they read
// VarList[index] and FieldList[index].
QStringList Displays(const std::vector<TFieldVarItem> &items)
{
    QStringList displays;
    for (const TFieldVarItem &item : items)
        displays << item.Display;
    return displays;
}

// Copies the drawn flag and the width of each of the four sides, taking the side numbers 0 to 3 as
// BorderSide values, so the border dialog opens with the cell's current lines.
CellBorders BordersOf(const TReportCell &cell)
{
    CellBorders borders;
    for (int side = 0; side < 4; ++side) {
        borders.Drawn[side] = cell.Border(static_cast<BorderSide>(side));
        borders.Width[side] = cell.BorderWidth(static_cast<BorderSide>(side));
    }
    return borders;
}

// QZReport.ini of the user's configuration folder; read, never written.
QSettings BarSettings()
{
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/QZReport.ini"),
                     QSettings::IniFormat);
}

}

// The grid widget is created without a parent and handed to the scroll area by setWidget, which
// then owns it; widgetResizable stays false so the grid keeps the size it computes for itself,
// which is what scrolling and PlaceGrid's centring work from.
TVoucherDesignfrm::TVoucherDesignfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VoucherDesignfrm"));
    setWindowTitle(QStringLiteral("报表格式设计"));
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1100, 760);
    QuorvelReport1 = new TQuorvelReport;
    QuorvelReport1->setObjectName(QStringLiteral("QuorvelReport1"));
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setWidget(QuorvelReport1);
    ScrollBox1->setWidgetResizable(false);
    // Watching the viewport lets eventFilter re-centre the grid whenever the visible area changes
    // size.
    ScrollBox1->viewport()->installEventFilter(this);
    connect(QuorvelReport1, &TQuorvelReport::MouseMoved, this, &TVoucherDesignfrm::FollowMouse);
    // The popup menu is only built by BuildPopup further down, which is enough because this lambda
    // runs only when the grid asks for the menu.
    connect(QuorvelReport1, &TQuorvelReport::PopupRequested, this, [this](QPoint at) { PopupMenu1->popup(at); });

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    // The bars must exist before BuildMenus, because its view toggles connect straight to
    // ControlBarTool, pnlArrBar and StatusBar1.
    BuildToolBars();
    BuildPropertyBar();
    BuildStatusBar();
    BuildMenus();
    BuildPopup();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(ControlBarTool);
    layout->addWidget(pnlArrBar);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(StatusBar1);
    // Menu bar on top, then tool bar, property bar, the grid's scroll area taking all spare height
    // (stretch 1), and the status bar at the bottom.
    FitOnScreen(this);
}

// Command is a pointer to a member slot with no arguments; the action triggers it on this dialog,
// and the same slot can be added several times to different places, each call making its own
// action.
QAction *TVoucherDesignfrm::AddCommand(QWidget *place, const QString &name, const QString &text, Command command)
{
    auto *action = new QAction(text, this);
    if (!name.isEmpty())
        action->setObjectName(name);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, command);
    place->addAction(action);
    // Enabled by the band of the current line, or by a merged current cell.
    if (command == &TVoucherDesignfrm::DataItemClick)
        dataItemCommands_.push_back(action);
    else if (command == &TVoucherDesignfrm::CalculationClick)
        calculationCommands_.push_back(action);
    else if (command == &TVoucherDesignfrm::SplitDownClick)
        splitDownCommands_.push_back(action);
    return action;
}

// A null name becomes an empty string, and AddCommand then leaves the action's object name unset.
void TVoucherDesignfrm::AddCommands(QWidget *place, std::initializer_list<CommandItem> items)
{
    for (const CommandItem &item : items)
        AddCommand(place, item.name ? QString::fromLatin1(item.name) : QString(), QString::fromUtf16(item.text),
                   item.command);
}

// The line and cell operations, in the table menu and the popup menu alike.
void TVoucherDesignfrm::AddCellOperations(QWidget *place, const char *splitDownName)
{
    // Only the split-down entry gets a name, passed by the caller, so the table menu and the popup
    // can give that action distinct object names ("MIHasunder" and "PMHasunder").
    AddCommands(place, {{nullptr, u"插入行", &TVoucherDesignfrm::InsertLineClick},
                        {nullptr, u"添加行", &TVoucherDesignfrm::AppendLineClick},
                        {nullptr, u"删除行", &TVoucherDesignfrm::DeleteLineClick},
                        {nullptr, u"添加单元格", &TVoucherDesignfrm::AppendCellClick},
                        {nullptr, u"插入单元格", &TVoucherDesignfrm::InsertCellClick},
                        {nullptr, u"删除单元格", &TVoucherDesignfrm::DeleteCellClick},
                        {nullptr, u"横向拆分单元格", &TVoucherDesignfrm::SplitAcrossClick},
                        {splitDownName, u"纵向拆分单元格", &TVoucherDesignfrm::SplitDownClick},
                        {nullptr, u"合并单元格", &TVoucherDesignfrm::CombineClick}});
}

void TVoucherDesignfrm::BuildToolBars()
{
    ControlBarTool = new QWidget(this);
    ControlBarTool->setObjectName(QStringLiteral("ControlBarTool"));
    auto *row = new QHBoxLayout(ControlBarTool);
    row->setContentsMargins(2, 2, 2, 2);
    ToolBarList = new QToolBar(QStringLiteral("单元格操作"), ControlBarTool);
    ToolBarList->setObjectName(QStringLiteral("ToolBarList"));
    ToolBarReportSet = new QToolBar(QStringLiteral("设置"), ControlBarTool);
    ToolBarReportSet->setObjectName(QStringLiteral("ToolBarReportSet"));
    row->addWidget(ToolBarReportSet);
    // The cell operations toolbar takes the spare width of the row; the settings toolbar keeps its
    // natural size on the left.
    row->addWidget(ToolBarList, 1);

    AddCommand(ToolBarReportSet, QStringLiteral("sbSave"), QStringLiteral("保存"), &TVoucherDesignfrm::SaveClick);
    AddCommand(ToolBarReportSet, QStringLiteral("TbpageproSet"), QStringLiteral("页面设置"),
               &TVoucherDesignfrm::PageSetupClick);
    AddCommand(ToolBarReportSet, QStringLiteral("TBpageSet"), QStringLiteral("打印机设置"),
               &TVoucherDesignfrm::PrinterSetupClick);
    AddCommand(ToolBarReportSet, QStringLiteral("Tbprint"), QStringLiteral("打印"), &TVoucherDesignfrm::PrintClick);

    AddCommands(ToolBarList, {
                                 {"TbInserLine", u"插入行", &TVoucherDesignfrm::InsertLineClick},
                                 {"TbAppendLine", u"添加行", &TVoucherDesignfrm::AppendLineClick},
                                 {"TbDeleteLine", u"删除行", &TVoucherDesignfrm::DeleteLineClick},
                                 {"SpAppendCell", u"添加单元格", &TVoucherDesignfrm::AppendCellClick},
                                 {"SBInsertCell", u"插入单元格", &TVoucherDesignfrm::InsertCellClick},
                                 {"SBDeleteCell", u"删除单元格", &TVoucherDesignfrm::DeleteCellClick},
                                 {"SBVAsunder", u"横向拆分单元格", &TVoucherDesignfrm::SplitAcrossClick},
                                 {"SBHasunder", u"纵向拆分单元格", &TVoucherDesignfrm::SplitDownClick},
                                 {"SBUnionCell", u"合并单元格", &TVoucherDesignfrm::CombineClick},
                                 {"SBCell", u"单元格边框设置", &TVoucherDesignfrm::BordersClick},
                                 {"SBDiganoal", u"单元格斜线设置", &TVoucherDesignfrm::DiagonalsClick},
                                 {"SBFont", u"字体设置", &TVoucherDesignfrm::FontClick},
                                 {"SBCellColor", u"单元格颜色设置", &TVoucherDesignfrm::ColorClick},
                                 {"SPSnap", u"单元格字体对齐设置", &TVoucherDesignfrm::AlignClick},
                                 {"SBAllSet", u"单元格综合属性设置", &TVoucherDesignfrm::AllPropertiesClick},
                                 {"SBAddVar", u"设置单元格变量", &TVoucherDesignfrm::VariableClick},
                                 {"SBAddSys", u"单元格系统属性", &TVoucherDesignfrm::SystemVariableClick},
                                 {"SBAddField", u"设置数据项", &TVoucherDesignfrm::DataItemClick},
                                 {"SBCaculate", u"设置单元格计算公式", &TVoucherDesignfrm::CalculationClick},
                                 {"BarCodeSpeedButton", u"打印出条码", &TVoucherDesignfrm::BarCodeClick},
                                 {"BitmapSpeedButton", u"加载图片", &TVoucherDesignfrm::PictureClick},
                             });
}

void TVoucherDesignfrm::BuildMenus()
{
    QMenu *file = menuBar_->addMenu(QStringLiteral("文件"));
    AddCommand(file, {}, QStringLiteral("保存报表格式"), &TVoucherDesignfrm::SaveClick);
    AddCommand(file, QStringLiteral("MIImport"), QStringLiteral("导入模版"), &TVoucherDesignfrm::ImportClick);
    AddCommand(file, QStringLiteral("MIExport"), QStringLiteral("导出模版"), &TVoucherDesignfrm::ExportClick);
    file->addSeparator();
    AddCommand(file, {}, QStringLiteral("页面设置"), &TVoucherDesignfrm::PageSetupClick);
    AddCommand(file, {}, QStringLiteral("打印设置"), &TVoucherDesignfrm::PrinterSetupClick);
    AddCommand(file, {}, QStringLiteral("打印"), &TVoucherDesignfrm::PrintClick);
    file->addSeparator();
    file->addAction(QStringLiteral("退出"), this, &QWidget::close);

    QMenu *table = menuBar_->addMenu(QStringLiteral("表格"));
    AddCellOperations(table, "MIHasunder");
    table->addSeparator();
    AddCommand(table, QStringLiteral("FMDataItem"), QStringLiteral("设置单元格数据项"),
               &TVoucherDesignfrm::DataItemClick);
    AddCommand(table, {}, QStringLiteral("设置单元格变量"), &TVoucherDesignfrm::VariableClick);
    AddCommand(table, {}, QStringLiteral("设置单元格系统变量"), &TVoucherDesignfrm::SystemVariableClick);
    AddCommand(table, QStringLiteral("MICalculate"), QStringLiteral("设置单元格计算公式"),
               &TVoucherDesignfrm::CalculationClick);
    AddCommand(table, {}, QStringLiteral("条形码"), &TVoucherDesignfrm::BarCodeClick);
    AddCommand(table, {}, QStringLiteral("加载图片"), &TVoucherDesignfrm::PictureClick);

    QMenu *format = menuBar_->addMenu(QStringLiteral("格式"));
    AddCommand(format, {}, QStringLiteral("边框线..."), &TVoucherDesignfrm::BordersClick);
    AddCommand(format, {}, QStringLiteral("斜线..."), &TVoucherDesignfrm::DiagonalsClick);
    AddCommand(format, {}, QStringLiteral("字体..."), &TVoucherDesignfrm::FontClick);
    AddCommand(format, {}, QStringLiteral("颜色..."), &TVoucherDesignfrm::ColorClick);
    AddCommand(format, {}, QStringLiteral("对齐..."), &TVoucherDesignfrm::AlignClick);
    AddCommand(format, {}, QStringLiteral("综合属性..."), &TVoucherDesignfrm::AllPropertiesClick);

    QMenu *view = menuBar_->addMenu(QStringLiteral("查看"));
    // Each view entry starts checked, matching the bars being visible, and its toggled signal
    // shows or hides the bar directly; ReadBarSettings later sets these check states from the
    // settings file.
    const auto toggle = [this, view](const char *name, const QString &text, QWidget *bar) {
        QAction *action = view->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::toggled, bar, &QWidget::setVisible);
        return action;
    };
    viewToolBar_ = toggle("MIToolBar", QStringLiteral("工具栏"), ControlBarTool);
    viewArrBar_ = toggle("MIArrBar", QStringLiteral("属性栏"), pnlArrBar);
    viewStatusBar_ = toggle("MIStatusBar", QStringLiteral("状态栏"), StatusBar1);
    // Refresh re-applies the current zoom without the status hint.
    AddCommand(view, QStringLiteral("MIRefresh"), QStringLiteral("刷新"), &TVoucherDesignfrm::RefreshClick);
}

void TVoucherDesignfrm::BuildPopup()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AddCellOperations(PopupMenu1, "PMHasunder");
    AddCommands(PopupMenu1, {
                                {"PMShareAlike", u"平均分配列", &TVoucherDesignfrm::EqualWidthsClick},
                                {"PMCopyLine", u"复制行", &TVoucherDesignfrm::CopyClick},
                                {"PMCopyCell", u"复制单元格", &TVoucherDesignfrm::CopyClick},
                                {"PMPasteLine", u"粘贴行", &TVoucherDesignfrm::PasteLineClick},
                                {"PMPasteCell", u"粘贴单元格", &TVoucherDesignfrm::PasteCellClick},
                                {nullptr, u"边框线", &TVoucherDesignfrm::BordersClick},
                                {nullptr, u"斜线", &TVoucherDesignfrm::DiagonalsClick},
                                {nullptr, u"字体", &TVoucherDesignfrm::FontClick},
                                {nullptr, u"颜色", &TVoucherDesignfrm::ColorClick},
                                {nullptr, u"对齐", &TVoucherDesignfrm::AlignClick},
                                {nullptr, u"综合属性", &TVoucherDesignfrm::AllPropertiesClick},
                                {nullptr, u"设置单元格变量", &TVoucherDesignfrm::VariableClick},
                                {nullptr, u"设置单元格系统变量", &TVoucherDesignfrm::SystemVariableClick},
                                {"PMDataItem", u"设置单元格数据项", &TVoucherDesignfrm::DataItemClick},
                                {"PMCalCulate", u"设置单元格计算公式", &TVoucherDesignfrm::CalculationClick},
                                {"PMLineProperty", u"设置行属性", &TVoucherDesignfrm::LinePropertyClick},
                            });
}

void TVoucherDesignfrm::BuildPropertyBar()
{
    pnlArrBar = new QWidget(this);
    pnlArrBar->setObjectName(QStringLiteral("pnlArrBar"));
    // Two rows, so that the designer fits a screen 1366 pixels wide.
    auto *rows = new QVBoxLayout(pnlArrBar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto *bar = new QHBoxLayout;
    auto *kinds = new QHBoxLayout;
    rows->addLayout(bar);
    rows->addLayout(kinds);
    // The font list is filled in showEvent from the installed families, so it starts empty here.
    fontbox = DropDown(pnlArrBar, "fontbox", {});
    fontsize = DropDown(pnlArrBar, "fontsize", FontSizeItems());
    bold = Toggle(pnlArrBar, "bold", QStringLiteral("粗体"));
    italic = Toggle(pnlArrBar, "italic", QStringLiteral("斜体"));
    underline = Toggle(pnlArrBar, "underline", QStringLiteral("下划线"));
    left1 = Toggle(pnlArrBar, "left1", QStringLiteral("水平居左"));
    center1 = Toggle(pnlArrBar, "center1", QStringLiteral("水平居中"));
    right1 = Toggle(pnlArrBar, "right1", QStringLiteral("水平居右"));
    top1 = Toggle(pnlArrBar, "top1", QStringLiteral("垂直靠上"));
    medium1 = Toggle(pnlArrBar, "medium1", QStringLiteral("垂直居中"));
    bottom1 = Toggle(pnlArrBar, "bottom1", QStringLiteral("垂直靠下"));
    bar->addWidget(new QLabel(QStringLiteral("字体"), pnlArrBar));
    bar->addWidget(fontbox);
    bar->addWidget(new QLabel(QStringLiteral("大小"), pnlArrBar));
    bar->addWidget(fontsize);
    for (QToolButton *button : {bold, italic, underline, left1, center1, right1, top1, medium1, bottom1})
        bar->addWidget(button);
    bar->addStretch(1);
    // activated fires only on a user's choice, not when ShowCellInBar sets an index, so showing a
    // cell in the bar never writes its font back.
    for (QComboBox *box : {fontbox, fontsize})
        connect(box, &QComboBox::activated, this, &TVoucherDesignfrm::ApplyBarFont);
    // clicked is likewise emitted only by the user, not by setChecked, so the toggles can mirror
    // the cell without applying anything.
    for (QToolButton *button : {bold, italic, underline})
        connect(button, &QToolButton::clicked, this, &TVoucherDesignfrm::ApplyBarFont);
    for (QToolButton *button : {left1, center1, right1, top1, medium1, bottom1})
        connect(button, &QToolButton::clicked, this, &TVoucherDesignfrm::ApplyBarAlign);

    auto *content = new QGroupBox(QStringLiteral("单元格类型"), pnlArrBar);
    auto *contentRow = new QHBoxLayout(content);
    contentKind_ = new QButtonGroup(this);
    const struct {
        ContentKind kind;
        const char *name;
        const char16_t *text;
    } contents[] = {{ContentKind::Calculation, "CalculatorRadioButton", u"计算表达式"},
                    {ContentKind::Variable, "VarRadioButton", u"单元格变量"},
                    {ContentKind::Detail, "DetailRadioButton", u"数据项"},
                    {ContentKind::Master, "MasterRadioButton", u"主表数据项"},
                    {ContentKind::Text, "NullRadioButton", u"文本"}};
    // Only the Text radio can be clicked; the others are indicators that ShowCellInBar checks to
    // show what the cell holds, and are set through the dialogs instead.
    for (const auto &c : contents) {
        QRadioButton *radio = Radio(content, contentKind_, static_cast<int>(c.kind), c.name,
                                    QString::fromUtf16(c.text));
        radio->setEnabled(c.kind == ContentKind::Text);
        contentRow->addWidget(radio);
    }
    // Clicking Text turns the last selected cell back into plain text while keeping its stored
    // content, text and format.
    connect(contentKind_->button(static_cast<int>(ContentKind::Text)), &QRadioButton::clicked, this,
            &TVoucherDesignfrm::ClearContentKind);

    auto *display = new QGroupBox(QStringLiteral("显示属性"), pnlArrBar);
    auto *displayRow = new QHBoxLayout(display);
    displayKind_ = new QButtonGroup(this);
    displayRow->addWidget(
        Radio(display, displayKind_, int(DisplayKind::Text), "TextRadioButton", QStringLiteral("文本")));
    displayRow->addWidget(Radio(display, displayKind_, int(DisplayKind::Money), "MoneyRB", QStringLiteral("货币类型")));
    displayRow->addWidget(
        Radio(display, displayKind_, int(DisplayKind::MoneyTitle), "MoneyTitleRB", QStringLiteral("货币类型标题")));
    displayRow->addWidget(
        Radio(display, displayKind_, int(DisplayKind::BarCode), "BarCodeRadioButton", QStringLiteral("条形码")));
    connect(displayKind_, &QButtonGroup::idClicked, this, &TVoucherDesignfrm::SetDisplayKind);

    CBBandProperty = DropDown(pnlArrBar, "CBBandProperty", BandItems());
    // Starts on the last band name until a cell is shown in the bar.
    CBBandProperty->setCurrentIndex(CBBandProperty->count() - 1);
    // ShowCellInBar blocks this combo's signals, so this runs only for a choice made by the user;
    // it sets the band of the current cell's line and re-enables commands for the new band.
    connect(CBBandProperty, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!HasCurrentCell())
            return;
        const CellRef cell = QuorvelReport1->Selection().CurrentCell;
        Edit([&](TemplateEditor &) {
            QuorvelReport1->Template().SetBandProPerty(cell.Line, CBBandProperty->itemText(index));
        });
        EnableByBand();
    });
    // Zoom percentages from 200 down to 25; showEvent selects "100" with signals blocked, so the
    // first user change is what triggers ApplyZoom.
    ViewComboBox = DropDown(pnlArrBar, "ViewComboBox",
                            {QStringLiteral("200"), QStringLiteral("175"), QStringLiteral("150"), QStringLiteral("125"),
                             QStringLiteral("100"), QStringLiteral("75"), QStringLiteral("50"), QStringLiteral("25")});
    connect(ViewComboBox, &QComboBox::currentTextChanged, this, [this] { ApplyZoom(true); });

    auto *second = new QGridLayout;
    second->addWidget(new QLabel(QStringLiteral("行的属性"), pnlArrBar), 0, 0);
    second->addWidget(CBBandProperty, 0, 1);
    second->addWidget(new QLabel(QStringLiteral("查看比例"), pnlArrBar), 1, 0);
    second->addWidget(ViewComboBox, 1, 1);
    kinds->addWidget(content);
    kinds->addWidget(display);
    kinds->addLayout(second);
    kinds->addStretch(1);
}

void TVoucherDesignfrm::BuildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel 0 shows the font, 1 the mouse position, 2 the page size, and 3 hints; the last has no
    // minimum width but takes the spare room through its stretch of 1.
    const int widths[4] = {160, 140, 260, 0};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(panels_[i], i == 3 ? 1 : 0);
    }
}

// panel is 0 to 3, the panel order set up in BuildStatusBar.
QString TVoucherDesignfrm::StatusText(int panel) const
{
    return panels_.at(panel)->text();
}

// A null template leaves whatever the grid already holds, but the field and variable lists are
// always replaced from the hand-over; Editing is cleared so a freshly loaded design does not count
// as changed when the window is closed.
void TVoucherDesignfrm::TakeHandOver(PrintDesignHandOver handOver)
{
    handOver_ = std::move(handOver);
    if (!handOver_.Template.isNull())
        QuorvelReport1->LoadFromStream(handOver_.Template);
    QuorvelReport1->Template().FieldList = handOver_.Fields;
    QuorvelReport1->Template().VarList = handOver_.Vars;
    QuorvelReport1->Template().Editing = false;
}

// ---- showing, placing, closing

void TVoucherDesignfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ShowPageSize();
    ReadBarSettings();
    {
        const QSignalBlocker block(ViewComboBox);
        ViewComboBox->setCurrentText(QStringLiteral("100"));
    }
    fontbox->clear();
    fontbox->addItems(QFontDatabase::families());
    // Picks the second family when there is one; with one family this gives index 0, and with none
    // it gives -1, which leaves the box without a selection; the "宋体" face then wins whenever it
    // is installed.
    fontbox->setCurrentIndex(std::min(1, fontbox->count() - 1));
    const int song = fontbox->findText(QStringLiteral("宋体"));
    if (song >= 0)
        fontbox->setCurrentIndex(song);
    fontsize->setCurrentIndex(1);
    // The grid's size is computed before PlaceGrid so that centring works from the real page size.
    QuorvelReport1->CalcWndSize();
    QuorvelReport1->Template().Editing = false;
    QuorvelReport1->ShowRuler = true;
    QuorvelReport1->update();
    PlaceGrid();
}

// Each key defaults to 1, and only a stored 1 keeps the bar visible; any other value unchecks the
// view entry, whose toggled signal then hides the bar.
void TVoucherDesignfrm::ReadBarSettings()
{
    QSettings settings = BarSettings();
    settings.beginGroup(QStringLiteral("其他"));
    viewToolBar_->setChecked(settings.value(QStringLiteral("ToolBar"), 1).toInt() == 1);
    viewArrBar_->setChecked(settings.value(QStringLiteral("Fonts"), 1).toInt() == 1);
    viewStatusBar_->setChecked(settings.value(QStringLiteral("StatusBar"), 1).toInt() == 1);
}

// Centred in the scroll box while it fits with 20 pixels to spare, else at
// the start (the scroll area keeps the position while scrolling).
void TVoucherDesignfrm::PlaceGrid()
{
    const QSize room = ScrollBox1->viewport()->size();
    const QSize grid = QuorvelReport1->size();
    const Qt::Alignment across = grid.width() + 20 < room.width() ? Qt::AlignHCenter : Qt::AlignLeft;
    const Qt::Alignment down = grid.height() + 20 < room.height() ? Qt::AlignVCenter : Qt::AlignTop;
    ScrollBox1->setAlignment(across | down);
}

bool TVoucherDesignfrm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the viewport handles its resize as usual.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        PlaceGrid();
    return QDialog::eventFilter(watched, event);
}

// Closing the window, "退出" and Esc all come here.
void TVoucherDesignfrm::reject()
{
    // Only an unsaved change asks; answering no returns without closing.
    if (QuorvelReport1->Template().Editing
        && !AskYesNo(QStringLiteral("报表格式已更改,是否放弃保存关闭?"), QStringLiteral("提示"), BoxIcon::Question,
                     true))
        return;
    QDialog::reject();
}

// ---- the property bar and the status bar

void TVoucherDesignfrm::ShowPageSize()
{
    // Reads the page size kept in the report unit state, so with 768 and 1058 saved the panel ends
    // in "768(W)X1058(H)".
    panels_[2]->setText(QStringLiteral("[无文件名] 页面尺寸:") + QString::number(ReportUnit().SavedPageWidth)
                        + QStringLiteral("(W)X") + QString::number(ReportUnit().SavedPageHeight)
                        + QStringLiteral("(H)"));
}

// Runs on each mouse move over the grid: the font panel shows the grid's cellFont and its point
// size, and the position panel the page coordinates.
void TVoucherDesignfrm::FollowMouse(QPoint pagePoint)
{
    const LogFontRecord &font = QuorvelReport1->cellFont;
    panels_[0]->setText(font.Face() + QStringLiteral(" [") + QString::number(PointSize(font)) + QStringLiteral("]"));
    panels_[1]->setText(QStringLiteral("X:%1 Y:%2").arg(pagePoint.x()).arg(pagePoint.y()));
    // At 100 percent the zoom hint from ApplyZoom is cleared, since the normal editing state is
    // back.
    if (QuorvelReport1->ReportScale() == 100)
        panels_[3]->clear();
    const GridSelection &sel = QuorvelReport1->Selection();
    // With no valid current cell, the bar and command states keep what they last showed.
    if (!QuorvelReport1->Template().Contains(sel.CurrentCell))
        return;
    ShowCellInBar();
    EnableByBand();
}

void TVoucherDesignfrm::ShowCellInBar()
{
    const ReportTemplate &tmpl = QuorvelReport1->Template();
    const GridSelection &sel = QuorvelReport1->Selection();
    const TReportCell &cell = tmpl.Cell(sel.CurrentCell);
    // Alignment and font toggles follow the current cell, while the display and content kinds
    // follow the last selected cell, falling back to the current one when there is no valid last
    // selection.
    const TReportCell &last = tmpl.Contains(sel.LastSelectedCell) ? tmpl.Cell(sel.LastSelectedCell) : cell;
    left1->setChecked(cell.HorzAlign == 0);
    center1->setChecked(cell.HorzAlign == 1);
    right1->setChecked(cell.HorzAlign == 2);
    top1->setChecked(cell.VertAlign == 0);
    medium1->setChecked(cell.VertAlign == 1);
    bottom1->setChecked(cell.VertAlign == 2);
    italic->setChecked(cell.LogFont.Italic != 0);
    underline->setChecked(cell.LogFont.Underline != 0);
    // Only a weight of exactly 700 lights the bold toggle.
    bold->setChecked(cell.LogFont.Weight == 700);
    displayKind_->button(static_cast<int>(DisplayKindOf(last.CellType)))->setChecked(true);
    contentKind_->button(static_cast<int>(ContentKindOf(last.CellPrintProperty)))->setChecked(true);
    // The face and size are selected only when they exist in the lists, otherwise the previous
    // choice stays shown.
    const int face = fontbox->findText(cell.LogFont.Face());
    if (face >= 0)
        fontbox->setCurrentIndex(face);
    const int size = FontSizeItemIndex(PointSize(cell.LogFont));
    if (size >= 0)
        fontsize->setCurrentIndex(size);
    // Showing the line's band is no choice of one.
    const QSignalBlocker block(CBBandProperty);
    CBBandProperty->setCurrentIndex(BandItemIndex(tmpl.Lines[sel.CurrentCell.Line].BandProPerty));
}

void TVoucherDesignfrm::EnableByBand()
{
    const ReportTemplate &tmpl = QuorvelReport1->Template();
    const CellRef current = QuorvelReport1->Selection().CurrentCell;
    const bool known = tmpl.Contains(current);
    // Without a current cell the band is empty, and the data item and calculation commands are
    // enabled by whatever the rule functions answer for an empty band.
    const QString band = known ? tmpl.Lines[current.Line].BandProPerty : QString();
    for (QAction *action : dataItemCommands_)
        action->setEnabled(DataItemAllowed(band));
    for (QAction *action : calculationCommands_)
        action->setEnabled(CalculationAllowed(band));
    for (QAction *action : splitDownCommands_)
        action->setEnabled(known && !tmpl.Cell(current).OwnedCells.empty());
}

void TVoucherDesignfrm::ApplyBarFont()
{
    if (!QuorvelReport1->Template().Contains(QuorvelReport1->Selection().CurrentCell))
        return;
    // Builds a whole font from every bar control, so one change rewrites face, size and all three
    // styles of the cell together.
    const LogFontRecord font = BarFont(fontbox->currentText(), FontSizeFromItem(fontsize->currentText()),
                                       bold->isChecked(), italic->isChecked(), underline->isChecked());
    Edit([&](TemplateEditor &editor) { editor.SetCellFont(font); });
}

void TVoucherDesignfrm::ApplyBarAlign()
{
    // The toggles are not exclusive; whatever combination is checked after the click is turned
    // into an alignment index by AlignFromToggles.
    const int horz = AlignFromToggles(left1->isChecked(), center1->isChecked(), right1->isChecked());
    const int vert = AlignFromToggles(top1->isChecked(), medium1->isChecked(), bottom1->isChecked());
    Edit([&](TemplateEditor &editor) { editor.SetCellAlign(horz, vert); });
}

void TVoucherDesignfrm::SetDisplayKind(int kind)
{
    if (!HasCurrentCell())
        return;
    // Bar code hands over to BarCodeClick, which asks for the step in its own dialog.
    if (kind == static_cast<int>(DisplayKind::BarCode)) {
        BarCodeClick();
        return;
    }
    // kind is the button id and indexes this array directly, so the Text, Money and MoneyTitle ids
    // must be 0, 1 and 2 in that order.
    static const TCellType types[] = {TCellType::IsText, TCellType::IsMoney, TCellType::IsMoneyTitle};
    ReportTemplate &tmpl = QuorvelReport1->Template();
    // The type is written straight into the cell, outside Edit, so only the Editing flag and a
    // repaint follow; command states and placement are left as they were.
    tmpl.Cell(QuorvelReport1->Selection().CurrentCell).CellType = types[kind];
    tmpl.Editing = true;
    QuorvelReport1->update();
}

void TVoucherDesignfrm::ClearContentKind()
{
    if (!HasCurrentCell())
        return;
    const CellRef last = QuorvelReport1->Selection().LastSelectedCell;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    if (!tmpl.Contains(last))
        return;
    Edit([&](TemplateEditor &) {
        const TReportCell &cell = tmpl.Cell(last);
        // Only the print property changes; content, text and format are passed back as the cell
        // already holds them.
        tmpl.SetCellContain(last, PrintProperty::PlainText, cell.CellPrintContain, cell.CellText, cell.PrintFormat);
    });
}

void TVoucherDesignfrm::ApplyZoom(bool withStatusText)
{
    // The hint tells the user to click the left mouse button to return to normal editing;
    // FollowMouse clears it once the scale is back at 100.
    if (withStatusText)
        panels_[3]->setText(QStringLiteral("请按鼠标左键恢复正常的编辑状态！"));
    // ZoomFromText turns the combo's text, such as "75", into the scale, and the grid's new size
    // is then placed again.
    QuorvelReport1->SetScale(ZoomFromText(ViewComboBox->currentText()));
    PlaceGrid();
}

void TVoucherDesignfrm::RefreshClick()
{
    ApplyZoom(false);
}

// Turns the bar's left and right toggles into the preset alignment the content dialogs open with.
int TVoucherDesignfrm::HorzRadio() const
{
    return HorzRadioFromToggles(left1->isChecked(), right1->isChecked());
}

// Turns the bar's top and middle toggles into the preset vertical alignment for the content
// dialogs.
int TVoucherDesignfrm::VertRadio() const
{
    return VertRadioFromToggles(top1->isChecked(), medium1->isChecked());
}

// ---- commands

bool TVoucherDesignfrm::HasCurrentCell()
{
    // Shows an information box as a side effect when no cell is current, so callers simply return
    // on false.
    if (QuorvelReport1->Template().Contains(QuorvelReport1->Selection().CurrentCell))
        return true;
    ShowInfo(QStringLiteral("您没有选择单元格，请选择要操作的单元格，再进行操作!"), QStringLiteral("提示信息"));
    return false;
}

// Every editing command goes through here: the change runs on the grid, then the current line's
// band and cell may differ, so commands are re-enabled, and the grid may have changed size, so it
// is placed again.
void TVoucherDesignfrm::Edit(const std::function<void(TemplateEditor &)> &operation)
{
    QuorvelReport1->Edit(operation);
    EnableByBand();
    PlaceGrid();
}

void TVoucherDesignfrm::InsertLineClick()
{
    Edit([](TemplateEditor &editor) { editor.InsertLine(); });
}

void TVoucherDesignfrm::AppendLineClick()
{
    Edit([](TemplateEditor &editor) { editor.AddLine(); });
}

void TVoucherDesignfrm::DeleteLineClick()
{
    // Nothing is deleted unless the user confirms.
    if (!AskYesNo(QStringLiteral("确认要删除该行吗?"), kAsk))
        return;
    Edit([](TemplateEditor &editor) { editor.DeleteLine(); });
}

void TVoucherDesignfrm::AppendCellClick()
{
    Edit([](TemplateEditor &editor) { editor.AddCell(); });
}

void TVoucherDesignfrm::InsertCellClick()
{
    // Inserting a cell is a split of the cell into 2, the same operation as the across-split with
    // a count of 2.
    Edit([](TemplateEditor &editor) { editor.VSplitCell(2); });
}

void TVoucherDesignfrm::DeleteCellClick()
{
    // Needs a valid last selected cell and returns silently without one, before any confirmation
    // is asked.
    if (!QuorvelReport1->Template().Contains(QuorvelReport1->Selection().LastSelectedCell))
        return;
    if (!AskYesNo(QStringLiteral("确认要删除该单元格吗?"), kAsk))
        return;
    Edit([](TemplateEditor &editor) { editor.DeleteCell(); });
}

void TVoucherDesignfrm::SplitAcrossClick()
{
    THorizontalSplitFrm dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        Edit([&](TemplateEditor &editor) { editor.VSplitCell(dialog.Count()); });
}

void TVoucherDesignfrm::SplitDownClick()
{
    Edit([](TemplateEditor &editor) { editor.SplitCell(); });
}

void TVoucherDesignfrm::CombineClick()
{
    Edit([](TemplateEditor &editor) { editor.CombineCell(); });
}

void TVoucherDesignfrm::EqualWidthsClick()
{
    Edit([](TemplateEditor &editor) { editor.ShareAlikeCell(); });
}

void TVoucherDesignfrm::CopyClick()
{
    // Stores only a reference to the current cell, shared by the copy-line and copy-cell actions,
    // so a later paste uses whatever that cell and line hold at paste time.
    if (HasCurrentCell())
        QuorvelReport1->Selection().CopyCell = QuorvelReport1->Selection().CurrentCell;
}

void TVoucherDesignfrm::PasteLineClick()
{
    Edit([](TemplateEditor &editor) { editor.PasteLine(); });
}

void TVoucherDesignfrm::PasteCellClick()
{
    if (!HasCurrentCell())
        return;
    const GridSelection &sel = QuorvelReport1->Selection();
    ReportTemplate &tmpl = QuorvelReport1->Template();
    // Silently does nothing when no copied cell is recorded or it no longer lies in the template.
    if (!tmpl.Contains(sel.CopyCell))
        return;
    Edit([&](TemplateEditor &) {
        tmpl.PasteCell(sel.CurrentCell, sel.CopyCell);
        // The pasted content may need more room, so the target cell's minimum height is
        // recomputed.
        tmpl.CalcMinCellHeight(sel.CurrentCell);
        tmpl.Editing = true;
    });
}

void TVoucherDesignfrm::BordersClick()
{
    const GridSelection &sel = QuorvelReport1->Selection();
    if (!QuorvelReport1->Template().Contains(sel.LastSelectedCell)) {
        ShowWarning(QStringLiteral("请选择单元格!!!"), QStringLiteral("警告"));
        return;
    }
    TBorderLineFrm dialog(this);
    // The dialog opens with the borders of the last selected cell, and on accept SetCellLines
    // applies the result.
    dialog.SetBorders(BordersOf(QuorvelReport1->Template().Cell(sel.LastSelectedCell)));
    if (dialog.exec() == QDialog::Accepted)
        Edit([&](TemplateEditor &editor) { editor.SetCellLines(dialog.Borders()); });
}

void TVoucherDesignfrm::DiagonalsClick()
{
    // Opens without the cell's current diagonals and without checking for a cell; the mask is
    // applied only on accept.
    TBiasLineFrm dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        Edit([&](TemplateEditor &editor) { editor.SetCellDiagonal(dialog.Mask()); });
}

void TVoucherDesignfrm::FontClick()
{
    if (!HasCurrentCell())
        return;
    const LogFontRecord &start = QuorvelReport1->cellFont_d;
    QFont font(start.Face());
    // The dialog starts from the grid's cellFont_d, with the point size raised to at least 1
    // because QFont takes only positive point sizes.
    font.setPointSize(std::max(1, PointSize(start)));
    QFontDialog dialog(font, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    // ScalableFonts limits the list to scalable fonts.
    dialog.setOption(QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LogFontRecord chosen = LogFontFromFont(dialog.selectedFont());
    Edit([&](TemplateEditor &editor) { editor.SetCellFont(chosen); });
}

void TVoucherDesignfrm::ColorClick()
{
    if (!QuorvelReport1->Template().Contains(QuorvelReport1->Selection().LastSelectedCell)) {
        ShowInfo(QStringLiteral("请选择单元格!!!"), windowTitle());
        return;
    }
    TColorSetFrm dialog(this);
    RunColorDialog(dialog);
}

// The content dialogs' "颜色": the same dialog, with a warning box.
void TVoucherDesignfrm::ContentColorClick()
{
    if (!QuorvelReport1->Template().Contains(QuorvelReport1->Selection().LastSelectedCell)) {
        ShowWarning(QStringLiteral("请选择单元格!!!"), QStringLiteral("警告"));
        return;
    }
    TColorForm dialog(this);
    RunColorDialog(dialog);
}

// Callers must have checked that the last selected cell lies in the template, because its colors
// are read here without a check; the colors are written only on accept.
void TVoucherDesignfrm::RunColorDialog(TColorSetFrm &dialog)
{
    const TReportCell &cell = QuorvelReport1->Template().Cell(QuorvelReport1->Selection().LastSelectedCell);
    dialog.SetColors(cell.TextColor, cell.BkColor);
    if (dialog.exec() == QDialog::Accepted)
        Edit([&](TemplateEditor &editor) { editor.SetCellColor(dialog.TextColor(), dialog.BackColor()); });
}

void TVoucherDesignfrm::AlignClick()
{
    if (!HasCurrentCell())
        return;
    const GridSelection &sel = QuorvelReport1->Selection();
    const ReportTemplate &tmpl = QuorvelReport1->Template();
    // The dialog is preset from the last selected cell when there is one, otherwise from the
    // current cell.
    const TReportCell &cell = tmpl.Cell(tmpl.Contains(sel.LastSelectedCell) ? sel.LastSelectedCell : sel.CurrentCell);
    TFontAlignFrm dialog(this);
    dialog.Align().Set(cell.HorzAlign, cell.VertAlign);
    if (dialog.exec() == QDialog::Accepted)
        Edit([&](TemplateEditor &editor) {
            editor.SetCellAlign(dialog.Align().HorzIndex(), dialog.Align().VertIndex());
        });
}

void TVoucherDesignfrm::AllPropertiesClick()
{
    // The dialog opens without the cell's values, and on accept all five groups are written in one
    // Edit, so borders, diagonals, font, colors and alignment are all replaced.
    TPropertyForm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AllCellProperties values = dialog.Values();
    Edit([&](TemplateEditor &editor) {
        editor.SetCellLines(values.Borders);
        editor.SetCellDiagonal(values.Diagonal);
        editor.SetCellFont(values.Font);
        editor.SetCellColor(values.TextColor, values.BackColor);
        editor.SetCellAlign(values.HorzAlign, values.VertAlign);
    });
}

void TVoucherDesignfrm::VariableClick()
{
    OpenVariableDialog(false);
}

void TVoucherDesignfrm::SystemVariableClick()
{
    OpenVariableDialog(true);
}

// system selects the system-item list instead of the company variables inside the dialog; the
// cell's text picks the preselected item, and the last-page box is preset when the cell prints on
// the last page only.
void TVoucherDesignfrm::OpenVariableDialog(bool system)
{
    if (!HasCurrentCell())
        return;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    const GridSelection &sel = QuorvelReport1->Selection();
    const TReportCell &current = tmpl.Cell(sel.CurrentCell);
    TSysVarSetFrm dialog(this);
    // The dialog's font and color buttons run the designer's own font and content color commands
    // on the selected cell.
    dialog.SetCommands({[this] { FontClick(); }, [this] { ContentColorClick(); }});
    dialog.Align().Set(HorzRadio(), VertRadio());
    dialog.IsSysProPerAddItem(system, Displays(tmpl.VarList), current.CellText,
                              current.CellPrintProperty == PrintProperty::LastPageVariable);
    dialog.SetFormat(current.PrintFormat);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int index = dialog.ItemIndex();
    Edit([&](TemplateEditor &editor) {
        // Alignment is applied on every accept, even when no item was chosen, in which case the
        // content stays as it was.
        editor.SetCellAlign(dialog.Align().HorzIndex(), dialog.Align().VertIndex());
        if (dialog.ItemText().isEmpty() || index < 0)
            return;
        // A system item takes its name from kSystemItems and its text from the dialog, while a
        // variable takes both name and display from VarList at the same index, which matches the
        // list passed in because Displays keeps the order.
        const CellContent content = system ? VariableContent(QString::fromUtf16(kSystemItems[index].Name),
                                                             dialog.ItemText(), dialog.LastPage(), dialog.Format())
                                           : VariableContent(tmpl.VarList[index].Name, tmpl.VarList[index].Display,
                                                             dialog.LastPage(), dialog.Format());
        tmpl.SetCellContain(sel.CurrentCell, content.PrintProperty, content.Contain, content.Text, content.Format);
    });
}

void TVoucherDesignfrm::DataItemClick()
{
    if (!HasCurrentCell())
        return;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    const GridSelection &sel = QuorvelReport1->Selection();
    // The item goes to the last selected cell, and so does all the dialog
    // shows and writes.
    const CellRef target = tmpl.Contains(sel.LastSelectedCell) ? sel.LastSelectedCell : sel.CurrentCell;
    TDataFieldSetFrm dialog(this);
    dialog.SetCommands({[this] { FontClick(); }, [this] { ContentColorClick(); }});
    dialog.Align().Set(HorzRadio(), VertRadio());
    // The field whose contain matches the cell's print contain is preselected, found by
    // FieldIndexOfContain.
    dialog.SetItems(Displays(tmpl.FieldList), FieldIndexOfContain(tmpl.FieldList, tmpl.Cell(target).CellPrintContain));
    dialog.SetFormat(tmpl.Cell(target).PrintFormat);
    dialog.SetCapitalized(tmpl.Cell(target).Capitalization);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int index = dialog.ItemIndex();
    Edit([&](TemplateEditor &editor) {
        editor.SetCellAlign(dialog.Align().HorzIndex(), dialog.Align().VertIndex());
        if (dialog.ItemText().isEmpty() || index < 0)
            return;
        const TFieldVarItem &field = tmpl.FieldList[index];
        const CellContent content = DataItemContent(field, dialog.Format());
        tmpl.SetCellContain(target, content.PrintProperty, content.Contain, content.Text, content.Format);
        // Besides the content, the field's ValueOrText flag and the dialog's capitalization choice
        // are copied onto the cell.
        tmpl.Cell(target).ValueOrText = field.ValueOrText;
        tmpl.Cell(target).Capitalization = dialog.Capitalized();
    });
}

void TVoucherDesignfrm::CalculationClick()
{
    if (!HasCurrentCell())
        return;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    const CellRef target = QuorvelReport1->Selection().CurrentCell;
    const TReportCell &cell = tmpl.Cell(target);
    TCalculatorFormulaFrm dialog(this);
    dialog.SetCommands({[this] { FontClick(); }, [this] { ContentColorClick(); }});
    dialog.Align().Set(HorzRadio(), VertRadio());
    // A stored formula is shown only when the cell already prints a calculation; any other cell
    // opens the dialog with an empty formula.
    const QString stored = cell.CellPrintProperty == PrintProperty::Calculation ? cell.CellPrintContain : QString();
    dialog.SetFormula(tmpl.FieldList, stored, cell.PrintFormat, cell.Capitalization);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Edit([&](TemplateEditor &editor) {
        editor.SetCellAlign(dialog.Align().HorzIndex(), dialog.Align().VertIndex());
        // The dialog's stored formula and format replace the current cell's content on accept, and
        // the capitalization choice is set with it.
        const CellContent content = CalculationContent(dialog.Stored(), dialog.Format());
        tmpl.SetCellContain(target, content.PrintProperty, content.Contain, content.Text, content.Format);
        tmpl.Cell(target).Capitalization = dialog.Capitalized();
    });
}

void TVoucherDesignfrm::LinePropertyClick()
{
    if (!HasCurrentCell())
        return;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    const int line = QuorvelReport1->Selection().CurrentCell.Line;
    TFrmBandPrintProperty dialog(this);
    // The dialog opens with the current line's band print property and fixed row height.
    dialog.SetValues(tmpl.Lines[line].BandPrintProPerty, tmpl.Lines[line].FixRowHeight);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Edit([&](TemplateEditor &) {
        // The band print property is written on every accept.
        tmpl.SetBandPrintProPerty(line, dialog.BandPrintProperty());
        // Remeasuring every cell is done only when the fixed row height actually changes.
        if (tmpl.Lines[line].FixRowHeight != dialog.FixRowHeight()) {
            tmpl.Lines[line].FixRowHeight = dialog.FixRowHeight();
            tmpl.Editing = true;
            tmpl.MeasureAllCells();
        }
    });
}

void TVoucherDesignfrm::BarCodeClick()
{
    if (!HasCurrentCell())
        return;
    ReportTemplate &tmpl = QuorvelReport1->Template();
    const CellRef target = QuorvelReport1->Selection().CurrentCell;
    TBarCodeFrm dialog(this);
    dialog.SetStep(tmpl.Cell(target).BarCodeStep);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog may return no step even on accept, and the cell then stays unchanged.
    if (const std::optional<int> step = dialog.Step())
        Edit([&](TemplateEditor &editor) { editor.SetIsBarCode(target, *step); });
}

void TVoucherDesignfrm::PictureClick()
{
    if (!HasCurrentCell())
        return;
    // The picture goes to the last selected cell, although HasCurrentCell checked the current one.
    const CellRef target = QuorvelReport1->Selection().LastSelectedCell;
    QFileDialog dialog(this, QStringLiteral("加载图片"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("图片 (*.bmp *.ico *.jpg *.jpeg *.png *.gif)"), QStringLiteral("All Files (*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    bool loaded = false;
    // The load runs inside Edit, so command states and placement refresh either way, and the
    // loader's error text is shown after a failed load.
    Edit([&](TemplateEditor &editor) { loaded = editor.LoadBmp(target, dialog.selectedFiles().front(), error); });
    if (!loaded)
        ShowError(error);
}

// The store's save confirms before the design counts as saved.
void TVoucherDesignfrm::SaveClick()
{
    // A copy is serialized with its scale reset to 100, so the stored design does not depend on
    // the zoom in use and the grid keeps its current scale.
    ReportTemplate copy = QuorvelReport1->Template();
    copy.Page.ReportScale = 100;
    QByteArray bytes;
    QString error;
    if (!WriteTemplate(copy, bytes, error)) {
        ShowError(error);
        return;
    }
    // With no Save callback the serialized bytes are dropped and Editing stays set.
    if (!handOver_.Save)
        return;
    const ReportOutcome saved = handOver_.Save(bytes);
    ShowReportOutcome(saved);
    if (saved.Done)
        QuorvelReport1->Template().Editing = false;
}

void TVoucherDesignfrm::ImportClick()
{
    QFileDialog dialog(this, QStringLiteral("打开报表文件"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("报表文件(*.rpt)"), QStringLiteral("All Files (*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().front();
    // An unreadable file is refused before the grid tries to load it.
    if (!QFileInfo(file).isReadable()) {
        ShowError(QStringLiteral("导入模版失败，请联系管理员！"));
        return;
    }
    // The current lists are kept aside because loading the file replaces the whole template.
    const std::vector<TFieldVarItem> fields = QuorvelReport1->Template().FieldList;
    const std::vector<TFieldVarItem> vars = QuorvelReport1->Template().VarList;
    const TemplateLoadResult result = QuorvelReport1->LoadFromFile(file);
    if (!result.Loaded) {
        ShowWarning(result.Message);
        return;
    }
    // The lists are the print view's, not the file's.
    QuorvelReport1->Template().FieldList = fields;
    QuorvelReport1->Template().VarList = vars;
    // The imported design is not yet in the store, so it counts as unsaved until SaveClick
    // succeeds.
    QuorvelReport1->Template().Editing = true;
    ShowPageSize();
    PlaceGrid();
    ShowInfo(QStringLiteral("模版导入成功！"));
}

void TVoucherDesignfrm::ExportClick()
{
    QFileDialog dialog(this, QStringLiteral("保存报表文件"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("报表文件 (*.rpt)"), QStringLiteral("All Files (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("rpt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // Exports the live template at its current scale; Editing is left as it was, since exporting
    // is not the store's save.
    if (!SaveToFile(QuorvelReport1->Template(), dialog.selectedFiles().front(), error)) {
        ShowError(QStringLiteral("导出模版失败，请联系管理员！"));
        return;
    }
    QuorvelReport1->CalcWndSize();
    PlaceGrid();
    ShowInfo(QStringLiteral("模版导出成功！"));
}

void TVoucherDesignfrm::PageSetupClick()
{
    if (!HasCurrentCell())
        return;
    const ReportPageSettings &page = QuorvelReport1->Template().Page;
    TPageFaceFrm dialog(this);
    // The page's data line and table-per-page counts are shown as at least 1, and the margins come
    // from the grid.
    dialog.SetValues(
        {QuorvelReport1->GetMargin(), page.IsNewTable, std::max(1, page.DataLine), std::max(1, page.TablePerPage)});
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PageFace face = dialog.Values();
    Edit([&](TemplateEditor &) {
        ReportTemplate &tmpl = QuorvelReport1->Template();
        // Margins go through the grid widget, the other values into the template's page settings,
        // and UpdateLines then lays the lines out again for them.
        QuorvelReport1->SetMargin(face.Margins.Left, face.Margins.Top, face.Margins.Right, face.Margins.Bottom);
        tmpl.Page.IsNewTable = face.IsNewTable;
        tmpl.Page.DataLine = face.DataLine;
        tmpl.Page.TablePerPage = face.TablePerPage;
        tmpl.Editing = true;
        tmpl.UpdateLines();
    });
}

void TVoucherDesignfrm::PrinterSetupClick()
{
    ReportUnitState &unit = ReportUnit();
    // With no printer the unit state records it, and a page size dialog stands in for the printer
    // set-up.
    if (!Printing().PrinterPresent()) {
        unit.NoPrinterInstalled = 1;
        ShowWarning(QStringLiteral("未安装打印机"), QStringLiteral("警告"));
        Tpageset dialog(this);
        dialog.exec();
        // A saved width keeps the saved size; with no saved width the grid falls back to 768 by
        // 1058, so a saved width of 0 gives 768x1058 and a saved 800 by 1100 gives 800x1100.
        QuorvelReport1->NoPageSetSize(unit.SavedPageWidth > 0 ? unit.SavedPageWidth : 768,
                                      unit.SavedPageWidth > 0 ? unit.SavedPageHeight : 1058);
    } else {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        // Cancelling only refreshes the page size panel; the template and the Editing flag stay as
        // they were.
        if (dialog.exec() != QDialog::Accepted) {
            ShowPageSize();
            return;
        }
        // Clearing the saved width lets CalcWndSize size the grid from the printer's page instead.
        unit.SavedPageWidth = 0;
        QuorvelReport1->CalcWndSize();
    }
    QuorvelReport1->Template().Editing = true;
    ShowPageSize();
    PlaceGrid();
}

// Without a printer PrintIt comes back with the warning "未安装打印机".
void TVoucherDesignfrm::PrintClick()
{
    // PrintIt's result is shown to the user through the same outcome box the save uses.
    ShowReportOutcome(QuorvelReport1->PrintIt());
}
