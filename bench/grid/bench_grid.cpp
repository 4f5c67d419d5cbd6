// A member list in the dictionary grid: 100,000 rows, a lookup column over
// 1,000 shops, a footer sum and row numbers. The grid's whole showing
// (binding, columns from the dictionary, styles, footers, painting the
// first and the last screen) against a raw pass that reads every shown
// field of every row as text, in the same run; and the memory the grid
// adds to the loaded data set.
#include "bench/PeakMemory.h"
#include "bench/QtBenchMain.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/GridDetailLevel.h"
#include "platform/ui/GridView.h"
#include "screens/GridColumns.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

const int kMembers = BenchRows(100000);
const int kShops = BenchRows(1000);

// A load error aborts the process, so no benchmark ever runs on a partly loaded data set.
std::unique_ptr<DataSet> Table(FieldDefs fields, std::vector<Record> rows)
{
    auto data = std::make_unique<DataSet>();
    QString error;
    if (!data->Load(std::move(fields), std::move(rows), error))
        qFatal("%s", qPrintable(error));
    return data;
}

QString ShopId(int shop)
{
    // Shop 7 gives SHOP-000007. Members refer to shops through this same ID, so the lookup column
    // can resolve it.
    return QStringLiteral("SHOP-%1").arg(shop, 6, 10, QLatin1Char('0'));
}

std::unique_ptr<DataSet> Shops()
{
    std::vector<Record> rows;
    for (int shop = 0; shop < kShops; ++shop)
        rows.push_back({ShopId(shop), QStringLiteral("%1").arg(shop, 4, 10, QLatin1Char('0')),
                        QStringLiteral("第%1分店").arg(shop)});
    return Table({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::String}},
                 std::move(rows));
}

std::unique_ptr<DataSet> Members()
{
    // A fixed seed makes names, mobiles, shops and amounts identical on every run, which keeps
    // timings comparable.
    QRandomGenerator random(19);
    const QString names = QStringLiteral("王李张刘陈杨黄赵吴周伟芳娜敏静丽强磊军洋");
    std::vector<Record> rows;
    rows.reserve(kMembers);
    const QDateTime first(QDate(2021, 3, 1), QTime(8, 30));
    for (int i = 0; i < kMembers; ++i) {
        QString name;
        for (int c = 0; c < 3; ++c)
            name += names[random.bounded(names.size())];
        // The values follow the field order listed below. AMT is a random number of fen below
        // 500,000, every 30th member has ISSTOP set to 1, and CREATEDATE advances two minutes per
        // row.
        rows.push_back({QStringLiteral("M%1").arg(i, 9, 10, QLatin1Char('0')),
                        QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')), name,
                        QStringLiteral("139%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')),
                        ShopId(random.bounded(kShops)), QVariant::fromValue(Currency::FromFen(random.bounded(500000))),
                        double(random.bounded(20000)), i % 30 == 0 ? 1 : 0, first.addSecs(qint64(i) * 120)});
    }
    return Table({{"ID", FieldType::String, 36, true},
                  {"CODE", FieldType::String},
                  {"NAME", FieldType::String},
                  {"MOBILE", FieldType::String},
                  {"T_L_SHOP_ID", FieldType::String},
                  {"AMT", FieldType::Currency},
                  {"JF", FieldType::Float},
                  {"ISSTOP", FieldType::Integer},
                  {"CREATEDATE", FieldType::DateTime}},
                 std::move(rows));
}

// Dictionary prepends the module to each row, so each row supplies the remaining seven values in
// this order.
const QStringList kDictFields{"MOD", "COL", "LBL", "TYPE", "FKMOD", "ISCMB", "ISSYS", "SUMTYPE"};

std::unique_ptr<DataSet> Dictionary(const QString &module, const QList<QVariantList> &rows)
{
    FieldDefs fields;
    for (const QString &name : kDictFields)
        fields.push_back({name, FieldType::String});
    std::vector<Record> records;
    for (QVariantList row : rows) {
        row.prepend(module);
        records.push_back(Record(row.begin(), row.end()));
    }
    return Table(fields, std::move(records));
}

// members is declared before model, so it is built first and destroyed last. model holds a
// reference to it and must never outlive it.
struct Fixture {
    std::unique_ptr<DataSet> shops = Shops();
    std::unique_ptr<DataSet> shopDict = Dictionary(
        "T_L_SHOP",
        {{"ID", "ID", "STR", "", 1, 1, 0}, {"CODE", "编号", "STR", "", 1, 0, 0}, {"NAME", "门店", "STR", "", 2, 0, 0}});
    std::unique_ptr<DataSet> memberDict = Dictionary("T_L_CLIENT", {{"ID", "ID", "STR", "", 1, 1, 0},
                                                                    {"CODE", "卡号", "STR", "", 1, 0, 0},
                                                                    {"NAME", "姓名", "STR", "", 2, 0, 0},
                                                                    {"MOBILE", "手机", "STR", "", 0, 0, 0},
                                                                    {"T_L_SHOP_ID", "门店", "STR", "T_L_SHOP", 0, 0, 0},
                                                                    {"AMT", "余额", "FLOAT", "", 0, 0, 1},
                                                                    {"JF", "积分", "FLOAT", "", 0, 0, 0},
                                                                    {"ISSTOP", "停用", "BOOL", "", 0, 0, 0},
                                                                    {"CREATEDATE", "登记时间", "DT", "", 0, 0, 0}});
    std::unique_ptr<DataSet> styles;
    std::unique_ptr<DataSet> members = Members();
    DataSetModel model{*members};

    // One style row for each shown column: width 100, not hidden, SEQ 0 to 7 in listing order. The
    // shop column is keyed by its lookup name rather than by T_L_SHOP_ID.
    Fixture()
    {
        std::vector<Record> rows;
        int seq = 0;
        for (const char *key :
             {"CODE", "NAME", "MOBILE", "T_L_SHOP_ID_T_L_SHOP_NAME", "AMT", "JF", "ISSTOP", "CREATEDATE"})
            rows.push_back({QString::fromLatin1(key), QString::fromLatin1(key), 100, 0, seq++});
        styles = Table({{"COL", FieldType::String},
                        {"LBL", FieldType::String},
                        {"WIDTH", FieldType::Integer},
                        {"HIDE", FieldType::Integer},
                        {"SEQ", FieldType::Integer}},
                       std::move(rows));
    }

    ReferredModules Referred()
    {
        // Both callbacks ignore the module name and always return the shop dictionary and shop
        // data. The pointers stay owned by the fixture.
        return {[this](const QString &) { return shopDict.get(); }, [this](const QString &) { return shops.get(); }};
    }

    // The fields a styled grid shows.
    QList<int> ShownFields() const
    {
        // The raw pass reads T_L_SHOP_ID as the stored ID, with no lookup to the shop name.
        QList<int> fields;
        for (const char *name : {"CODE", "NAME", "MOBILE", "T_L_SHOP_ID", "AMT", "JF", "ISSTOP", "CREATEDATE"})
            fields << members->FindField(QString::fromLatin1(name));
        return fields;
    }
};

Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

// Everything a list form does to show the rows, up to two painted screens.
void ShowGrid(GridView &view, Fixture &data, QImage &screen)
{
    // The model is set before the layout. BeginUpdate and EndUpdate wrap the layout change so it
    // is applied as one update. The two renders paint the top screen and then, after scrolling,
    // the last one.
    view.SetModel(&data.model);
    view.BeginUpdate();
    GridLayout layout = BuildColumnLayout(*data.memberDict, data.Referred(), false);
    ApplyStyleRows(layout, *data.styles, false, false);
    view.SetLayout(layout);
    view.EndUpdate();
    view.render(&screen);
    view.Table()->scrollToBottom();
    view.render(&screen);
    benchmark::DoNotOptimize(view.FooterText(layout.FindColumn("AMT")));
}

void BM_RawPassOfShownFields(benchmark::State &state)
{
    Fixture &data = Data();
    const QList<int> fields = data.ShownFields();
    for (auto _ : state) {
        // Summing text lengths gives the optimizer a result that depends on every formatted value,
        // so the formatting cannot be skipped.
        qsizetype characters = 0;
        for (int row = 0; row < data.members->RecordCount(); ++row)
            for (int field : fields)
                characters += ValueText(data.members->Fields()[size_t(field)].type, data.members->ValueAt(row, field))
                                  .size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_ShowGrid(benchmark::State &state)
{
    Fixture &data = Data();
    QImage screen(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new view each iteration, so every pass pays for binding, column building and the first
        // paint, not just a repaint.
        GridView view;
        view.resize(screen.size());
        ShowGrid(view, data, screen);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

// The first widget painted in a process loads the fonts, the glyphs of the
// characters it shows and the style's caches, once for every window: not
// the grid's own memory. The warm-up paints the characters the rows use.
void WarmUpWidgets(QImage &screen)
{
    DataSet empty;
    QString error;
    // One row containing every character the member and shop rows use, so all their glyphs are
    // loaded before anything is measured.
    empty.Load({{"CODE", FieldType::String}, {"AMT", FieldType::Float}},
               {{QStringLiteral("王李张刘陈杨黄赵吴周伟芳娜敏静丽强磊军洋第分店"), 2.0}}, error);
    DataSetModel model(empty);
    GridView view;
    view.resize(screen.size());
    view.SetModel(&model);
    GridLayout layout;
    for (const char *field : {"CODE", "AMT"}) {
        GridColumn column;
        column.fieldName = QString::fromLatin1(field);
        column.caption = column.fieldName;
        column.visible = true;
        layout.columns << column;
        // Order entry i points at column i, which shows the columns in the order they were added.
        layout.order << layout.order.size();
    }
    // A sum footer means the footer-painting path is warmed up too, since ShowGrid paints one for
    // AMT.
    layout.columns[1].summary = SummaryKind::Sum;
    view.SetLayout(layout);
    view.render(&screen);
}

// The peak memory a data set of the members takes to load, and what showing
// it in a grid adds. Both on a data set of this benchmark's own, so the
// figures hold whatever ran before in the process.
void BM_GridMemory(benchmark::State &state)
{
    QImage screen(1024, 768, QImage::Format_ARGB32_Premultiplied);
    // Runs before either PeakMemory starts, so neither figure includes font, glyph or style
    // caches.
    WarmUpWidgets(screen);
    const PeakMemory loading;
    // loadedMb covers the whole fixture: shops, both dictionaries, the styles and the model as
    // well as the members.
    Fixture data;
    const double loadedMb = loading.GrowthMb();
    double gridMb = 0;
    for (auto _ : state) {
        const PeakMemory showing;
        GridView view;
        view.resize(screen.size());
        ShowGrid(view, data, screen);
        gridMb = std::max(gridMb, showing.GrowthMb());
    }
    state.counters["data_set_MB"] = loadedMb;
    state.counters["grid_MB"] = gridMb;
}

constexpr int kLinesPerBill = 5;
// The bill count is the line count divided by five, so every bill has exactly five lines. If
// BenchRows returns 50,000, that gives 10,000 bills.
const int kBills = BenchRows(10000 * kLinesPerBill) / kLinesPerBill;
constexpr int kPages = 40;

// Order entry i names column i, so the fields appear in the order given.
GridLayout ShownFieldsLayout(const QStringList &fields)
{
    GridLayout layout;
    for (const QString &field : fields) {
        layout.order << int(layout.columns.size());
        layout.columns << ShownColumn(field, field, true);
    }
    return layout;
}

QString BillId(int bill)
{
    return QStringLiteral("B%1").arg(bill, 6, 10, QLatin1Char('0'));
}

struct Bills {
    std::unique_ptr<DataSet> bills;
    std::unique_ptr<DataSet> lines;
    std::unique_ptr<DataSetModel> model;

    // Lines are stored grouped by bill, with quantities 1 to 5. The model covers the bills only;
    // the lines reach the screen only through the detail level.
    Bills()
    {
        std::vector<Record> billRows;
        std::vector<Record> lineRows;
        for (int bill = 0; bill < kBills; ++bill) {
            billRows.push_back({BillId(bill), QStringLiteral("RK%1").arg(bill, 8, 10, QLatin1Char('0'))});
            for (int line = 0; line < kLinesPerBill; ++line)
                lineRows.push_back({BillId(bill), QStringLiteral("商品%1").arg(line), double(line + 1)});
        }
        bills = Table({{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}}, std::move(billRows));
        lines = Table({{"BILLID", FieldType::String}, {"GOODS", FieldType::String}, {"QTY", FieldType::Float}},
                      std::move(lineRows));
        model = std::make_unique<DataSetModel>(*bills);
    }
};

Bills &BillData()
{
    static Bills bills;
    return bills;
}

// The bill list on screen with its detail level.
struct BillList {
    GridView view;
    // Declared after view, so it is built after the view it is given and destroyed before it. Both
    // link fields are BILLID.
    GridDetailLevel level{view, QStringLiteral("BILLID"), QStringLiteral("BILLID")};
    QImage screen{1024, 768, QImage::Format_ARGB32_Premultiplied};

    BillList()
    {
        view.resize(screen.size());
        view.SetModel(BillData().model.get());
        view.SetLayout(ShownFieldsLayout({"BILLCODE"}));
        level.SetLayout(ShownFieldsLayout({"GOODS", "QTY"}));
        level.SetData(BillData().lines.get());
        // Shown and processed before any timing, so the geometry and first layout are in place
        // when the benchmark loop starts.
        view.show();
        QApplication::processEvents();
    }
    void Paint()
    {
        // Handles the relayout queued by expanding or collapsing before render paints the result.
        QApplication::processEvents();
        view.render(&screen);
    }
};

// The same bills in a bare table, each row given the height the level gives
// it (its detail rows counted through a hash), all rows in one pass.
struct BareBillTable {
    QTableView table;
    QHash<QString, int> lineCounts;
    QImage screen{1024, 768, QImage::Format_ARGB32_Premultiplied};

    BareBillTable()
    {
        // One pass over the lines. With five lines per bill, every count comes to 5.
        for (int row = 0; row < BillData().lines->RecordCount(); ++row)
            ++lineCounts[BillData().lines->ValueAt(row, 0).toString()];
        table.resize(screen.size());
        table.setModel(BillData().model.get());
        table.show();
        QApplication::processEvents();
    }
    void SizeRows(bool expanded)
    {
        QHeaderView *header = table.verticalHeader();
        // Updates are turned off during thousands of section resizes and turned back on once at
        // the end.
        header->setUpdatesEnabled(false);
        for (int row = 0; row < BillData().bills->RecordCount(); ++row) {
            // The count is clamped to 1 to 10. For five lines the expanded height is 22 + 22*(5+1)
            // + 6 = 160 pixels; collapsed rows return to 22.
            const int lines = std::clamp(lineCounts.value(BillData().bills->ValueAt(row, 0).toString()), 1, 10);
            header->resizeSection(row, 22 + (expanded ? 22 * (lines + 1) + 6 : 0));
        }
        header->setUpdatesEnabled(true);
    }
    void Paint()
    {
        QApplication::processEvents();
        table.render(&screen);
    }
};

void BM_DetailExpandAllAndCollapse(benchmark::State &state)
{
    BillList list;
    for (auto _ : state) {
        list.level.ExpandAll();
        list.Paint();
        list.level.CollapseAll();
        list.Paint();
    }
    state.SetItemsProcessed(state.iterations() * kBills);
}

void BM_DetailExpandAllAndCollapseRaw(benchmark::State &state)
{
    BareBillTable bare;
    for (auto _ : state) {
        bare.SizeRows(true);
        bare.Paint();
        bare.SizeRows(false);
        bare.Paint();
    }
    state.SetItemsProcessed(state.iterations() * kBills);
}

// Paging through the expanded bills: each page's detail grids refilled.
void PageThrough(QAbstractScrollArea &area, const std::function<void()> &paint)
{
    QScrollBar *bar = area.verticalScrollBar();
    for (int page = 1; page <= kPages; ++page) {
        // Page 1 moves to 1/40 of the range and page 40 lands exactly on the maximum, so each pass
        // ends at the bottom.
        bar->setValue(bar->maximum() * page / kPages);
        paint();
    }
}

void BM_DetailPageThroughExpanded(benchmark::State &state)
{
    BillList list;
    // Expanding happens once, before the timed loop, so only the scrolling and the refilled detail
    // grids are measured.
    list.level.ExpandAll();
    list.Paint();
    for (auto _ : state)
        PageThrough(*list.view.Table(), [&list] { list.Paint(); });
    // Items are pages here, not bills, so items per second gives pages per second.
    state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_DetailPageThroughExpandedRaw(benchmark::State &state)
{
    BareBillTable bare;
    bare.SizeRows(true);
    bare.Paint();
    for (auto _ : state)
        PageThrough(bare.table, [&bare] { bare.Paint(); });
    state.SetItemsProcessed(state.iterations() * kPages);
}

}   // namespace

// A single iteration is enough, because the figures are peaks.
BENCHMARK(BM_GridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawPassOfShownFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailExpandAllAndCollapse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailExpandAllAndCollapseRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailPageThroughExpanded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailPageThroughExpandedRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
