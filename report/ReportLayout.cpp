#include "report/ReportLayout.h"

#include "platform/dataset/DataSet.h"
#include "report/BandNames.h"
#include "report/PageFile.h"

#include <algorithm>

namespace {

// A line with such a cell marks its detail block as a data line, and its height is left out of
// headerHeight_.
bool HasDetailCell(const TReportLine &line)
{
    return std::any_of(line.Cells.begin(), line.Cells.end(), [](const TReportCell &cell) {
        return IsPlaceholder(cell) && cell.CellPrintProperty == PrintProperty::DetailField;
    });
}

// Such a line is laid together with its owner's line through MergedSpan, so LayLine must not lay
// it a second time.
bool MergedIntoEarlierLine(const TReportLine &line, int index)
{
    return std::any_of(line.Cells.begin(), line.Cells.end(), [index](const TReportCell &cell) {
        return !cell.OwnerCell.IsNone() && cell.OwnerCell.Line < index;
    });
}

}

ReportLayout::ReportLayout(const ReportTemplate &tmpl, LayoutSettings settings, PageFileSet *pages)
    : tmpl_(tmpl), settings_(std::move(settings)), pages_(pages)
{
    // page_ takes the template's page settings. Its Lines fill as rows are laid and are cleared on
    // each flush.
    page_.Page = tmpl.Page;
    // The page dialog lets these reach 0; a table holds at least one row.
    dataLine_ = std::max(1, tmpl.Page.DataLine);
    tablePerPage_ = std::max(1, tmpl.Page.TablePerPage);
    // headerHeight_ sums every line without a detail cell. LayRows subtracts it from the usable
    // height to decide whether the page must be marked full.
    for (const TReportLine &line : tmpl.Lines)
        if (!HasDetailCell(line))
            headerHeight_ += line.LineHeight();
    // A clock passed in the settings is kept; only a missing one falls back to the current time.
    if (!settings_.Clock)
        settings_.Clock = [] { return QDateTime::currentDateTime(); };
    master_.Attach(settings_.Master);
    detail_.Attach(settings_.Detail);
}

ReportOutcome ReportLayout::Run(LayoutCounts &counts)
{
    // counts stays pointed at for the whole run; LayLine, LayGroup and FlushPage update it in
    // place.
    counts_ = &counts;
    counts.TableNum = 1;
    counts.PageNum = 0;
    counts.RowCount = 0;
    CollectSumCells();
    ReportOutcome outcome;
    // Only a data set that is present but not active raises this warning. A null detail data set
    // instead makes LayGroup fail below.
    for (DataSet *data : {settings_.Master, settings_.Detail})
        if (settings_.AllPrint && data && !data->Active())
            outcome.Tell(NoticeKind::Warning, QStringLiteral("DataSoure 或 MasterDataSource 没有设置"),
                         QStringLiteral("提示"));
    master_.SelectAll(!settings_.AllPrint);
    detail_.SelectAll(!settings_.AllPrint);
    ChooseGrouping();
    CollectGroups();
    // Groups are laid in order. The first group that finds no detail data set ends the run with a
    // failed outcome, and the page being built is then not flushed.
    for (int g = 0; g < groupCount_; ++g)
        if (!LayGroup(g)) {
            outcome.Add(ReportOutcome::Failed(NoticeKind::Warning, QStringLiteral("数据集没有设置或没有打开！"),
                                              QStringLiteral("提示")));
            return outcome;
        }
    // Writes the last partial page; FlushPage does nothing when no lines are held.
    FlushPage();
    return outcome;
}

// Group-header lines are scanned in template order, and the first placeholder that is a master or
// detail field decides the grouping. Other placeholders are passed over, and with none found the
// grouping stays None.
void ReportLayout::ChooseGrouping()
{
    grouping_ = Grouping::None;
    for (const TReportLine &line : tmpl_.Lines) {
        if (line.BandProPerty != Band::GroupHeader)
            continue;
        for (const TReportCell &cell : line.Cells) {
            if (!IsPlaceholder(cell))
                continue;
            if (cell.CellPrintProperty == PrintProperty::MasterField) {
                grouping_ = Grouping::Master;
                return;
            }
            if (cell.CellPrintProperty == PrintProperty::DetailField) {
                grouping_ = Grouping::Detail;
                return;
            }
        }
    }
}

void ReportLayout::CollectGroups()
{
    // Master grouping with AllPrint gives one group per master record; every other case starts
    // with a single group.
    groupCount_ = 1;
    if (grouping_ == Grouping::Master)
        groupCount_ = settings_.AllPrint ? master_.RecordCount() : 1;
    if (grouping_ != Grouping::Detail || !detail_.Exists() || detail_.Data()->FieldCount() == 0)
        return;
    // Keys in order of first appearance from the current record on; each
    // group holds every record of its key.
    const DataSet &data = *detail_.Data();
    std::vector<QString> keys;
    std::map<QString, size_t> index;
    // Example: selected records with keys A, B, A give keys [A, B] and index {A:0, B:1}.
    for (const int recNo : detail_.RecNos()) {
        const QString key = KeyTextAt(data, recNo, 0);
        if (index.emplace(key, keys.size()).second)
            keys.push_back(key);
    }
    groupRows_.assign(keys.size(), {});
    // This pass scans every record 1..RecordCount, not only the selected ones, so a group also
    // takes matching records before the current one. Records whose key never appeared in the first
    // pass belong to no group.
    for (int recNo = 1; recNo <= data.RecordCount(); ++recNo) {
        const auto group = index.find(KeyTextAt(data, recNo, 0));
        if (group != index.end())
            groupRows_[group->second].push_back(recNo);
    }
    // This is zero when the selection is empty, in which case Run lays no group.
    groupCount_ = static_cast<int>(keys.size());
}

bool ReportLayout::LayGroup(int group)
{
    group_ = group;
    // Resetting this lets the group-header lines print again for each group.
    groupHeaderPending_ = true;
    phase_ = Phase::GroupStart;
    if (!detail_.Exists())
        return false;
    // Every group's rows start at its first record (a linked detail data
    // set holds the rows of the master's current record).
    if (grouping_ == Grouping::Detail && group < static_cast<int>(groupRows_.size()))
        detail_.Select(groupRows_[static_cast<size_t>(group)]);
    else if (grouping_ == Grouping::Master && group > 0)
        detail_.SelectAll(false);
    firstDetailFetch_ = true;
    // rowsPerPage_ is learned at the first page break; until then dataLine_ stands in. Example: 25
    // records at 10 per table give (25+9)/10 = 3 tables.
    const int rowsPerTable = rowsPerPage_ > 0 ? rowsPerPage_ : dataLine_;
    counts_->GroupTableCount = (detail_.RecordCount() + rowsPerTable - 1) / rowsPerTable;
    counts_->GroupTableNum = 1;
    // Each pass through the template lays at least one row, except the
    // passes a page-break line repeats: far more passes than rows is a loop.
    const int maxPasses = 4 * (detail_.RecordCount() + tablePerPage_ + 2);
    int passes = 0;
    for (int i = 0; i < static_cast<int>(tmpl_.Lines.size());) {
        LayLine(i);
        // i is 0 after LayLine only when LayLine restarted the walk, so this counts restarts.
        if (i == 0 && ++passes > maxPasses)
            throw LayoutError(QStringLiteral("报表布局不能结束"));
    }
    // Steps the master to the next record so the next group reads it.
    if (settings_.AllPrint && grouping_ == Grouping::Master)
        master_.Next();
    return true;
}

void ReportLayout::LayLine(int &i)
{
    const int last = static_cast<int>(tmpl_.Lines.size()) - 1;
    const TReportLine &line = tmpl_.Lines[static_cast<size_t>(i)];
    currentLine_ = i;
    skip_ = false;
    // Cleared at the start of every pass so a page-break line acts once per pass.
    if (i == 0)
        afterPageBreak_ = false;
    // The table counters advance when the last line is reached, before it is laid.
    if (i == last) {
        ++counts_->TableNum;
        ++counts_->GroupTableNum;
    }
    if (line.BandProPerty == Band::PageBreak && !afterPageBreak_)
        PageBreakLine();
    // Lines after the first line of a detail block are laid by LayRowLines of that first line, up
    // to BlockEnd.
    const bool inBlockAbove = i > 0 && line.BandProPerty == Band::Detail
                              && tmpl_.Lines[static_cast<size_t>(i - 1)].BandProPerty == Band::Detail;
    if (!MergedIntoEarlierLine(line, i) && !inBlockAbove) {
        skip_ = SkipRules(i);
        const bool dataLine = IsDataLine(i);
        // A data line repeats once per detail record, with at least one row; every other line
        // repeats once.
        tempLineCount_ = dataLine ? std::max(1, detail_.RecordCount()) : 1;
        blankRow_ = false;
        rowsInTable_ = 0;
        LayRows(i, dataLine);
    }
    // The end of a table holds also when its last line belongs to a line above.
    if (i == last) {
        // When the page already holds tablePerPage_ tables, the page breaks before this table is
        // counted.
        if (tableOnPage_ >= tablePerPage_)
            BreakPage();
        ++tableOnPage_;
        if (phase_ == Phase::AlsoData) {
            phase_ = Phase::ReStart;
            i = 0;
            return;
        }
    }
    ++i;
}

void ReportLayout::PageBreakLine()
{
    afterPageBreak_ = true;
    // Example: resumeRow_ 10 and repeatMark_ 0 give back 10. With AllPrint the detail moves back
    // 10 records, repeatMark_ becomes 10 and resumeRow_ 0; a later call with resumeRow_ 0 restores
    // it to 10.
    const int back = resumeRow_ - repeatMark_ >= 1 ? resumeRow_ - repeatMark_
                                                   : LastUsed().RecordCount() - repeatMark_ - 1;
    if (settings_.AllPrint)
        detail_.MoveBy(-back);
    if (resumeRow_ > repeatMark_) {
        repeatMark_ = resumeRow_;
        resumeRow_ -= back;
    } else {
        resumeRow_ = repeatMark_;
    }
}

// Returns true, meaning skip, once pending is cleared. Otherwise the line is laid and the scan
// looks ahead: reaching another line of the same band keeps pending so that line prints too, while
// reaching a detail line, or stopping at or past the second-to-last line, clears it.
bool ReportLayout::HeaderPending(int i, bool &pending, const QString &band) const
{
    if (!pending)
        return true;
    const int count = static_cast<int>(tmpl_.Lines.size());
    int j = i + 1;
    while (j < count && tmpl_.Lines[static_cast<size_t>(j)].BandProPerty != Band::Detail
           && tmpl_.Lines[static_cast<size_t>(j)].BandProPerty != band)
        ++j;
    if (j >= count - 1 || tmpl_.Lines[static_cast<size_t>(j)].BandProPerty == Band::Detail)
        pending = false;
    return false;
}

bool ReportLayout::SkipRules(int i)
{
    const QString &band = tmpl_.Lines[static_cast<size_t>(i)].BandProPerty;
    const bool detailEnd = detail_.Eof();
    const bool masterGroups = grouping_ == Grouping::Master;
    // The title prints only on the first table of the first page, since PageNum stays 0 until the
    // first flush.
    if (band == Band::Title)
        return counts_->PageNum > 0 || tableOnPage_ > 1;
    if (band == Band::GroupHeader)
        return HeaderPending(i, groupHeaderPending_, Band::GroupHeader);
    if (band == Band::PageHeader)
        return HeaderPending(i, pageHeaderPending_, Band::PageHeader);
    if (band == Band::BroughtForward)
        return counts_->PageNum == 0 && tableOnPage_ == 1;
    // The group footer waits while the group's rows continue in a further table.
    if (band == Band::GroupFooter)
        return phase_ == Phase::AlsoData;
    // Carried-forward is skipped once the detail data (and, under master grouping, the last group)
    // are at their end; Summary prints only then.
    if (band == Band::CarriedForward)
        return (!masterGroups || IsLastGroup()) && detailEnd;
    if (band == Band::Summary)
        return !((!masterGroups || IsLastGroup()) && detailEnd);
    // The page footer prints when LayRows marked the page full or the data are at their end, and
    // printing it clears pageFull_.
    if (band == Band::PageFooter) {
        const bool atEnd = masterGroups ? IsLastGroup() && detailEnd : detail_.RecNo() == detail_.RecordCount();
        if (pageFull_ || atEnd) {
            pageFull_ = false;
            return false;
        }
        return true;
    }
    return false;
}

bool ReportLayout::IsDataLine(int i) const
{
    if (tmpl_.Lines[static_cast<size_t>(i)].BandProPerty != Band::Detail)
        return false;
    // The whole contiguous detail block counts, so a block whose detail cell sits on a lower line
    // still repeats per record.
    for (int j = i; j <= BlockEnd(i); ++j)
        if (HasDetailCell(tmpl_.Lines[static_cast<size_t>(j)]))
            return true;
    return false;
}

int ReportLayout::BlockEnd(int i) const
{
    if (tmpl_.Lines[static_cast<size_t>(i)].BandProPerty != Band::Detail)
        return i;
    int j = i;
    while (j + 1 < static_cast<int>(tmpl_.Lines.size())
           && tmpl_.Lines[static_cast<size_t>(j + 1)].BandProPerty == Band::Detail)
        ++j;
    return j;
}

// Lines below i that hold cells merged into a cell of line i.
int ReportLayout::MergedSpan(int i) const
{
    int span = 0;
    for (const TReportCell &cell : tmpl_.Lines[static_cast<size_t>(i)].Cells)
        for (const CellRef owned : cell.OwnedCells)
            span = std::max(span, owned.Line - i);
    return std::min(span, static_cast<int>(tmpl_.Lines.size()) - 1 - i);
}

void ReportLayout::LayRowLines(int i, bool skipped)
{
    const int end = BlockEnd(i);
    // A line with merged lines below lays them with it, then j jumps past them, so owned lines are
    // never laid twice.
    for (int j = i; j <= end;) {
        const int span = MergedSpan(j);
        for (int k = 0; k <= span; ++k)
            AppendPrintLine(j + k, skipped);
        j += span + 1;
    }
}

int ReportLayout::HeightOfBands(std::initializer_list<QString> bands) const
{
    int height = 0;
    for (const TReportLine &line : tmpl_.Lines)
        if (std::find(bands.begin(), bands.end(), line.BandProPerty) != bands.end())
            height += line.LineHeight();
    return height;
}

int ReportLayout::Reserved(int e, int lastRow) const
{
    // Lines of the bands listed in left are not counted. Every other template line adds its height
    // as room still needed below the current row.
    const bool detailAtLast = detail_.RecNo() == detail_.RecordCount();
    int reserved = 0;
    for (const TReportLine &line : tmpl_.Lines) {
        const QString &band = line.BandProPerty;
        const bool left = band == Band::Title || band == Band::PageHeader || band == Band::Summary
                          || (band == Band::GroupHeader && !groupHeaderPending_)
                          || (band == Band::CarriedForward && settings_.Master && detailAtLast)
                          || (band == Band::GroupFooter && e != lastRow);
        if (!left)
            reserved += line.LineHeight();
    }
    return reserved;
}

void ReportLayout::LayRows(int i, bool dataLine)
{
    const TReportLine &line = tmpl_.Lines[static_cast<size_t>(i)];
    const int last = static_cast<int>(tmpl_.Lines.size()) - 1;
    // A resumed table restarts the row counter at resumeRow_; a group start or a non-data line
    // starts at 0.
    int e = dataLine && phase_ != Phase::GroupStart ? resumeRow_ : 0;
    if (dataLine) {
        // The group's first data fetch goes to the first record; later data lines advance one
        // record.
        if (firstDetailFetch_) {
            detail_.First();
            firstDetailFetch_ = false;
        } else {
            detail_.Next();
        }
    }
    for (; e < tempLineCount_; ++e) {
        // Rows a page-break line counts again stop where the data end.
        if (dataLine && !blankRow_ && detail_.RecordCount() > 0 && detail_.Eof())
            return;
        if (dataLine) {
            ++rowsInTable_;
            ++counts_->RowCount;
        }
        const int firstNew = static_cast<int>(page_.Lines.size());
        // A skipped line lays nothing unless its print property is VarLine, in which case it is
        // laid with skipped set. Clearing skip_ lets the later repeats lay normally.
        if (skip_ && line.BandPrintProPerty != Band::VarLine) {
            skip_ = false;
        } else {
            LayRowLines(i, skip_);
            if (!skip_ && IsResetBand(line.BandProPerty))
                ResetSums(line.BandProPerty);
        }
        // Only the print lines added by this row get their heights and tops recomputed.
        RecomputeFrom(firstNew);
        // With IsNewTable set, a short table is padded with blank rows. Example: dataLine_ 10 and
        // 7 rows add 3 rows to tempLineCount_.
        if (e == tempLineCount_ - 1 && dataLine && page_.Page.IsNewTable && rowsInTable_ < dataLine_) {
            blankRow_ = firstBlankRow_ = true;
            tempLineCount_ += dataLine_ - rowsInTable_;
        }
        const bool lastRow = e == tempLineCount_ - 1;
        const int bottom = page_.Lines.empty() ? 0 : page_.Lines.back().LineTop + page_.Lines.back().LineHeight();
        // needed adds to the current bottom the heights of every carried-forward, group footer,
        // summary and table footer line in the template.
        const int needed = bottom
                           + HeightOfBands({Band::CarriedForward, Band::GroupFooter, Band::Summary, Band::TableFooter});
        const int usable = page_.Page.PageHeight - page_.Page.BottomMargin;
        // A data table ends on overflow (except for bills) or on reaching dataLine_ rows. The page
        // counts as full when even the space without headers is too small, or when it already
        // holds its tables.
        if (dataLine && ((!settings_.IsBill && usable < needed) || rowsInTable_ >= dataLine_)) {
            if (usable - headerHeight_ < needed || tableOnPage_ >= tablePerPage_)
                pageFull_ = true;
            // If rows remain, the next row is remembered for the restart. Otherwise the detail
            // steps past the last record so Eof holds.
            if (!lastRow && !blankRow_) {
                resumeRow_ = e + 1;
                phase_ = Phase::AlsoData;
            } else if (!detail_.Eof()) {
                detail_.Next();   // the table ends with the data: the data are at their end
            }
            return;
        }
        // Non-bill pages also break at the last line or a page-break line when the bottom leaves
        // less than Reserved below it.
        if (!settings_.IsBill && (i == last || line.BandProPerty == Band::PageBreak)
            && bottom > usable - Reserved(e, tempLineCount_ - 1)) {
            const bool resume = !lastRow && !blankRow_;
            if (resume) {
                resumeRow_ = e + 1;
                phase_ = Phase::AlsoData;
            }
            BreakPage();
            if (resume)
                return;
        }
        // Advances to the record of the next row.
        if (dataLine && !detail_.Eof())
            detail_.Next();
    }
}

void ReportLayout::RecomputeFrom(int first)
{
    const int count = static_cast<int>(page_.Lines.size());
    // Owners of merged cells are measured first, because their heights feed the line heights
    // computed below.
    for (int l = first; l < count; ++l)
        for (int c = 0; c < static_cast<int>(page_.Lines[static_cast<size_t>(l)].Cells.size()); ++c)
            if (!page_.Lines[static_cast<size_t>(l)].Cells[static_cast<size_t>(c)].OwnedCells.empty())
                page_.CalcMinCellHeight({l, c});
    // Tops are stacked from the bottom of the line above the first new one, or from the top margin
    // on an empty page.
    int top = first == 0 ? page_.Page.TopMargin
                         : page_.Lines[static_cast<size_t>(first - 1)].LineTop
                               + page_.Lines[static_cast<size_t>(first - 1)].LineHeight();
    for (int l = first; l < count; ++l) {
        page_.CalcLineHeight(l);
        TReportLine &line = page_.Lines[static_cast<size_t>(l)];
        line.Index = l;
        line.LineTop = top;
        top += line.LineHeight();
    }
    for (int l = first; l < count; ++l)
        page_.LineRect(l);
}

void ReportLayout::BreakPage()
{
    pageHeaderPending_ = true;
    // The first break that leaves rows pending fixes rowsPerPage_, which LayGroup then uses to
    // count tables.
    if (rowsPerPage_ == 0 && resumeRow_ != 0)
        rowsPerPage_ = resumeRow_;
    tableOnPage_ = 0;
    FlushPage();
}

void ReportLayout::FlushPage()
{
    // Page numbers advance only for pages that hold lines. Without a page set, pages are only
    // counted.
    if (page_.Lines.empty())
        return;
    ++counts_->PageNum;
    if (pages_ && !pages_->Write(counts_->PageNum, page_))
        throw LayoutError(QStringLiteral("不能写入临时文件：") + pages_->PagePath(counts_->PageNum));
    page_.Lines.clear();
    // owners_ maps to cells on this page, so it is cleared along with the lines.
    owners_.clear();
}
