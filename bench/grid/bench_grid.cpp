// A member list in the dictionary grid: 100,000 rows, a lookup column over
// 1,000 shops, a footer sum and row numbers. The grid's whole showing
// (binding, columns from the dictionary, styles, footers, painting the
// first and the last screen) against a raw pass that reads every shown
// field of every row as text, in the same run; and the memory the grid
// adds to the loaded data set.
#include "bench/QtBenchMain.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/GridView.h"
#include "screens/GridColumns.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int kMembers = 100000;
constexpr int kShops = 1000;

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
    return QStringLiteral("SHOP-%1").arg(shop, 6, 10, QLatin1Char('0'));
}

std::unique_ptr<DataSet> Shops()
{
    std::vector<Record> rows;
    for (int shop = 0; shop < kShops; ++shop)
        rows.push_back({ShopId(shop), QStringLiteral("%1").arg(shop, 4, 10, QLatin1Char('0')), QStringLiteral("第%1分店").arg(shop)});
    return Table({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::String}}, std::move(rows));
}

std::unique_ptr<DataSet> Members()
{
    QRandomGenerator random(19);
    const QString names = QStringLiteral("王李张刘陈杨黄赵吴周伟芳娜敏静丽强磊军洋");
    std::vector<Record> rows;
    rows.reserve(kMembers);
    const QDateTime first(QDate(2021, 3, 1), QTime(8, 30));
    for (int i = 0; i < kMembers; ++i) {
        QString name;
        for (int c = 0; c < 3; ++c)
            name += names[random.bounded(names.size())];
        rows.push_back({QStringLiteral("M%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                        name, QStringLiteral("139%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0')),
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

struct Fixture {
    std::unique_ptr<DataSet> shops = Shops();
    std::unique_ptr<DataSet> shopDict = Dictionary("T_L_SHOP", {{"ID", "ID", "STR", "", 1, 1, 0},
                                                                {"CODE", "编号", "STR", "", 1, 0, 0},
                                                                {"NAME", "门店", "STR", "", 2, 0, 0}});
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

    Fixture()
    {
        std::vector<Record> rows;
        int seq = 0;
        for (const char *key : {"CODE", "NAME", "MOBILE", "T_L_SHOP_ID_T_L_SHOP_NAME", "AMT", "JF", "ISSTOP", "CREATEDATE"})
            rows.push_back({QString::fromLatin1(key), QString::fromLatin1(key), 100, 0, seq++});
        styles = Table({{"COL", FieldType::String}, {"LBL", FieldType::String}, {"WIDTH", FieldType::Integer},
                        {"HIDE", FieldType::Integer}, {"SEQ", FieldType::Integer}},
                       std::move(rows));
    }

    ReferredModules Referred()
    {
        return {[this](const QString &) { return shopDict.get(); }, [this](const QString &) { return shops.get(); }};
    }

    // The fields a styled grid shows.
    QList<int> ShownFields() const
    {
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

long ResidentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_RawPassOfShownFields(benchmark::State &state)
{
    Fixture &data = Data();
    const QList<int> fields = data.ShownFields();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int row = 0; row < data.members->RecordCount(); ++row)
            for (int field : fields)
                characters += ValueText(data.members->Fields()[size_t(field)].type, data.members->ValueAt(row, field)).size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_ShowGrid(benchmark::State &state)
{
    Fixture &data = Data();
    QImage screen(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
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
    empty.Load({{"CODE", FieldType::String}, {"AMT", FieldType::Float}}, {{QStringLiteral("王李张刘陈杨黄赵吴周伟芳娜敏静丽强磊军洋第分店"), 2.0}}, error);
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
        layout.order << layout.order.size();
    }
    layout.columns[1].summary = SummaryKind::Sum;
    view.SetLayout(layout);
    view.render(&screen);
}

// Resident memory of the loaded data set and what a shown grid adds to it.
void BM_GridMemory(benchmark::State &state)
{
    QImage screen(1024, 768, QImage::Format_ARGB32_Premultiplied);
    WarmUpWidgets(screen);
    const long before = ResidentKb();
    Fixture &data = Data();
    const long loaded = ResidentKb();
    long shown = loaded;
    for (auto _ : state) {
        GridView view;
        view.resize(screen.size());
        ShowGrid(view, data, screen);
        shown = ResidentKb();
    }
    state.counters["data_set_MB"] = double(loaded - before) / 1024;
    state.counters["grid_MB"] = double(shown - loaded) / 1024;
}

}  // namespace

// The memory benchmark runs first, before the fixture exists.
BENCHMARK(BM_GridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawPassOfShownFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
