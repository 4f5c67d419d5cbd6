#pragma once
#include "report/ReportModel.h"
#include "report/TemplateEditing.h"
#include "report/TemplateFormat.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPlainTextEdit;

// The template grid control: one template (or one laid-out page) shown as
// a page, the designer's canvas and the preview's page painter. Mouse
// positions are page positions through the zoom. Selection, CurrentCell and
// LastSelectedCell belong to each control and name cells by (line, cell).
class TQuorvelReport : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvelReport(QWidget *parent = nullptr);

    ReportTemplate &Template() { return tmpl_; }
    const ReportTemplate &Template() const { return tmpl_; }

    bool ShowRuler = false;
    bool IsQvReportPreview() const { return preview_; }
    void SetQvReportPreview(bool preview);

    // Margins in millimetres; the pixel margins follow from the paper.
    void SetMargin(int left, int top, int right, int bottom);
    WinRect GetMargin() const;
    int MillimetresToPixels(QChar axis, int millimetres) const;
    void NoPageSetSize(int pageWidth, int pageHeight);

    int ReportScale() const { return tmpl_.Page.ReportScale; }
    void SetScale(int scale);
    void CalcWndSize();
    void UpdateLines();

    // Loads a laid-out page; a file that is no page file fails with
    // "打开临时文件错误!!!" and keeps the page shown. The form that drives
    // the control shows the messages of these and of PrintIt.
    ReportOutcome LoadTempFile(const QString &fileName);
    // Template readers; a refused file keeps the template and selection. A
    // loaded template's page size becomes ReportUnit()'s saved page size.
    TemplateLoadResult LoadFromStream(const QByteArray &bytes);
    TemplateLoadResult LoadFromFile(const QString &fileName);
    ReportOutcome PrintIt();

    // Selection.
    CellRef CellFromPoint(QPoint pagePoint) const;
    bool AddSelectedCell(CellRef cell);
    bool RemoveSelectedCell(CellRef cell);
    void RemoveAllSelectedCell();
    bool IsCellSelected(CellRef cell) const;
    const std::vector<CellRef> &SelectCells() const { return sel_.Cells; }
    GridSelection &Selection() { return sel_; }
    const GridSelection &Selection() const { return sel_; }
    LogFontRecord cellFont, cellFont_d;

    // Runs an editing operation on the template and the selection, then
    // resizes and repaints; the in-place editor is closed first.
    void Edit(const std::function<void(TemplateEditor &)> &operation);

    QPlainTextEdit *Editor() const { return editor_; }
    QPoint ToPage(QPointF widgetPoint) const;

signals:
    // After the control has handled a move over it (cellFont follows).
    void MouseMoved(QPoint pagePoint);
    // A right click's menu is wanted at the global position.
    void PopupRequested(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Mode { None, Selecting, RowDrag, ColumnDrag };

    void PaintRulers(QPainter &painter) const;
    void PaintMarginMarks(QPainter &painter) const;
    void StartMouseSelect(QPoint point, bool shift);
    void ExtendSelection(QPoint point, bool shift);
    void StartMouseDrag(QPoint point, CellRef cell);
    std::vector<CellRef> MovingCells(CellRef cell) const;
    void DropRow(int y);
    void DropColumn(int x);
    void OpenEditor(CellRef cell);
    void CloseEditor(bool takeText);
    void EditorChanged();
    void PlaceEditor();
    CellRef NextCell(CellRef cell) const;
    void Reloaded();

    ReportTemplate tmpl_;
    bool preview_ = false;
    GridSelection sel_;
    Mode mode_ = Mode::None;
    QPoint start_;
    CellRef startCell_;
    CellRef dragCell_;
    std::vector<CellRef> moving_;
    int dragPos_ = 0, dragMin_ = 0, dragMax_ = 0;
    QPlainTextEdit *editor_ = nullptr;
    CellRef editCell_;
};
