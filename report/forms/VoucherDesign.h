/*
 * Declares the print-template designer dialog, which implements IPrintTemplateDesigner so that
 * TakeHandOver receives a PrintDesignHandOver and keeps it in handOver_. Its bars, menus, popup
 * menu and status bar are built by separate Build members, and every command is a member function
 * without arguments that is bound to a QAction. The design surface is a TQuorvelReport held in a
 * scroll area. Edit runs a caller-supplied operation on a TemplateEditor.
 */
#pragma once
#include "report/PrintDesigner.h"

#include <QDialog>

#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class TColorSetFrm;
class TQuorvelReport;
class TemplateEditor;

// "报表格式设计": the template designer. The template manager hands it a
// stored template with the field and variable lists and the store's save;
// saving stores the design through that save and keeps the window open.
class TVoucherDesignfrm : public QDialog, public IPrintTemplateDesigner {
    Q_OBJECT
public:
    explicit TVoucherDesignfrm(QWidget *parent = nullptr);
    void TakeHandOver(PrintDesignHandOver handOver) override;

    // Gives callers the report surface widget that the dialog holds.
    TQuorvelReport *QuorvelReport() const { return QuorvelReport1; }
    // The text of one status-bar panel. panels_ holds four labels, so panel is expected to be 0 to
    // 3.
    QString StatusText(int panel) const;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Command = void (TVoucherDesignfrm::*)();
    // One row of a command table. text is a UTF-16 literal used for the caption, and command is
    // the member function the action triggers.
    struct CommandItem {
        const char *name;   // objectName, or none
        const char16_t *text;
        Command command;
    };
    QAction *AddCommand(QWidget *place, const QString &name, const QString &text, Command command);
    // Fills a toolbar or menu from a table of CommandItem rows in a single call, one AddCommand
    // for each row.
    void AddCommands(QWidget *place, std::initializer_list<CommandItem> items);
    // Places the shared cell commands on a widget and gives the split-down command the object name
    // passed in.
    void AddCellOperations(QWidget *place, const char *splitDownName);
    void BuildToolBars();
    void BuildMenus();
    void BuildPopup();
    void BuildPropertyBar();
    void BuildStatusBar();
    void ReadBarSettings();
    void PlaceGrid();

    bool HasCurrentCell();
    // Runs the operation on the template's TemplateEditor, so each command can state only its own
    // change.
    void Edit(const std::function<void(TemplateEditor &)> &operation);
    // Takes a point in page coordinates. followingMouse_ records whether this tracking is active.
    void FollowMouse(QPoint pagePoint);
    void ShowCellInBar();
    void EnableByBand();
    void ShowPageSize();
    void ApplyBarFont();
    void ApplyBarAlign();
    void SetDisplayKind(int kind);
    void ApplyZoom(bool withStatusText);
    int HorzRadio() const;
    int VertRadio() const;

    // Commands.
    void InsertLineClick();
    void AppendLineClick();
    void DeleteLineClick();
    void AppendCellClick();
    void InsertCellClick();
    void DeleteCellClick();
    void SplitAcrossClick();
    void SplitDownClick();
    void CombineClick();
    void EqualWidthsClick();
    void CopyClick();
    void PasteLineClick();
    void PasteCellClick();
    void BordersClick();
    void DiagonalsClick();
    void FontClick();
    void ColorClick();
    void ContentColorClick();
    void RunColorDialog(TColorSetFrm &dialog);
    void AlignClick();
    void AllPropertiesClick();
    void VariableClick();
    void SystemVariableClick();
    void OpenVariableDialog(bool system);
    void DataItemClick();
    void CalculationClick();
    void LinePropertyClick();
    void BarCodeClick();
    void PictureClick();
    void SaveClick();
    void ImportClick();
    void ExportClick();
    void PageSetupClick();
    void PrinterSetupClick();
    void PrintClick();
    void RefreshClick();
    void ClearContentKind();

    PrintDesignHandOver handOver_;
    TQuorvelReport *QuorvelReport1;
    QScrollArea *ScrollBox1;
    QWidget *ControlBarTool, *pnlArrBar;
    QToolBar *ToolBarList, *ToolBarReportSet;
    QMenuBar *menuBar_;
    QMenu *PopupMenu1;
    QStatusBar *StatusBar1;
    // Value-initialised, so every label pointer is null until the status bar fills it.
    std::array<QLabel *, 4> panels_{};
    QComboBox *fontbox, *fontsize, *CBBandProperty, *ViewComboBox;
    QToolButton *bold, *italic, *underline;
    QToolButton *left1, *center1, *right1, *top1, *medium1, *bottom1;
    QButtonGroup *contentKind_, *displayKind_;
    QAction *viewToolBar_, *viewArrBar_, *viewStatusBar_;
    // Hold the QActions created for these commands, one vector per command.
    std::vector<QAction *> dataItemCommands_, calculationCommands_, splitDownCommands_;
    // Starts false, so mouse tracking is off until it is switched on.
    bool followingMouse_ = false;
};
