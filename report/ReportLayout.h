#pragma once
#include "platform/dataset/Currency.h"
#include "report/LayoutRows.h"
#include "report/QuorvelCalcula.h"
#include "report/ReportModel.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

class DataSet;
class PageFileSet;

struct TVarTableItem {
    QString strVarName;   // upper case
    QString strVarValue;
};

// How a host wants one field shown: decimals (negative: as it comes),
// masked as "***", thousands separators.
struct FieldAttribute {
    QString FieldName;
    int Decimals = -1;
    bool Masked = false;
    bool Thousands = false;
};

// A cell the layout cannot fill: a missing field, a formula operand naming
// one. The printing operations show "报表格式错误" for it.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

struct LayoutSettings {
    DataSet *Master = nullptr;
    DataSet *Detail = nullptr;
    std::vector<TVarTableItem> Vars;
    std::vector<FieldAttribute> Attributes;
    bool AllPrint = true;
    bool IsBill = false;
    std::function<QDateTime()> Clock;
    std::function<void()> OnTemplateCell;   // SetCellProperty
};

// The counters a layout keeps and the report's variables show.
struct LayoutCounts {
    int TableNum = 1, TableCount = 0;
    int GroupTableNum = 1, GroupTableCount = 0;
    int RowCount = 0;
    int PageNum = 0, PageCount = 0;
};

// One layout of a template against its data into page files: the band
// walk, table and page breaks, and the filling of every cell. Only one page
// of print lines is held at a time. Without a page set the layout only
// counts (tables, pages) and writes nothing.
class ReportLayout {
public:
    ReportLayout(const ReportTemplate &tmpl, LayoutSettings settings, PageFileSet *pages);
    // Fails with a warning when there is no detail data set; throws
    // LayoutError for a cell that cannot be filled.
    ReportOutcome Run(LayoutCounts &counts);

private:
    enum class Phase { GroupStart, AlsoData, ReStart };
    enum class Grouping { None, Master, Detail };
    struct SumCell {
        QString CellField;   // the formula without the sum word
        QString ArraryProperty;   // band of the cell's line
        Currency SumDate;
        bool SumOpen = false;
    };

    // The band walk.
    void ChooseGrouping();
    void CollectGroups();
    // False when there is no detail data set.
    bool LayGroup(int group);
    void LayLine(int &i);
    bool SkipRules(int i);
    bool HeaderPending(int i, bool &pending, const QString &band) const;
    void PageBreakLine();
    bool IsDataLine(int i) const;
    int BlockEnd(int i) const;
    int MergedSpan(int i) const;
    void LayRows(int i, bool dataLine);
    void LayRowLines(int i, bool skipped);
    int Reserved(int e, int lastRow) const;
    int HeightOfBands(std::initializer_list<QString> bands) const;
    void RecomputeFrom(int firstLine);
    void BreakPage();
    void FlushPage();
    bool IsLastGroup() const { return group_ + 1 == groupCount_; }

    // Filling the cells (sums, formulas, variables).
    void CollectSumCells();
    void ResetSums(const QString &band);
    void AccumulateSums(int t);
    void AppendPrintLine(int t, bool skipped);
    void FillCell(const TReportCell &from, TReportCell &to, bool skipped);
    QString CalculationText(const TReportCell &from, bool skipped);
    QString FieldText(const TReportCell &from, TReportCell &to, LayoutRows &rows);
    QString NumberText(const TReportCell &from, const QString &format, long double value, const QString &plain);
    QString VariableText(const QString &name) const;
    QString ExpandFormula(const QString &formula);
    QString OperandValue(const QString &operand);
    long double Evaluate(const QString &expression, bool &ok);
    const FieldAttribute *Attribute(const QString &field) const;
    QString AttributeFormat(const QString &field, const QString &format) const;
    void LinkMergedCell(const TReportCell &from, CellRef templateRef, CellRef pageRef);
    LayoutRows &LastUsed() { return lastUsed_ ? *lastUsed_ : detail_; }

    const ReportTemplate &tmpl_;
    LayoutSettings settings_;
    PageFileSet *pages_;
    LayoutCounts *counts_ = nullptr;
    LayoutRows master_, detail_;
    LayoutRows *lastUsed_ = nullptr;
    TQuorvelCalcula calculator_;
    std::vector<SumCell> sums_;

    ReportTemplate page_;
    // Template cells that own merged cells, to their copy on the page.
    std::map<std::pair<int, int>, CellRef> owners_;

    Grouping grouping_ = Grouping::None;
    int groupCount_ = 1;
    // Detail grouping: the records of each group, in order of first appearance.
    std::vector<std::vector<int>> groupRows_;
    int group_ = 0;
    int headerHeight_ = 0;
    int dataLine_ = 1;
    int tablePerPage_ = 1;
    Phase phase_ = Phase::GroupStart;
    int resumeRow_ = 0, repeatMark_ = 0, rowsPerPage_ = 0;
    int tableOnPage_ = 1;
    int rowsInTable_ = 0;
    int tempLineCount_ = 0;
    bool firstDetailFetch_ = true;
    bool pageHeaderPending_ = true, groupHeaderPending_ = true;
    bool pageFull_ = false;
    bool skip_ = false;
    bool afterPageBreak_ = false;
    bool blankRow_ = false, firstBlankRow_ = false;
    int currentLine_ = 0;   // the template line i the walk is at
};
