// The delete rule against every stored row of the shipped schema that may
// hold a record: the test finds the holders itself (each table with a column
// ending in the module's "<module>_ID", each column whose FKMOD names the
// module or a lookup view of it, a tree's parent), puts one holding row in
// each and deletes from the module's list or tree form; a record that only
// its own detail rows and its history name goes, its detail rows with it.
#include "ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "platform/ui/GridView.h"
#include "screens/forms/BaseList.h"
#include "screens/forms/BaseTree.h"

#include <QItemSelectionModel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

const QString kRefused = QStringLiteral("数据有已被使用，不能删除！");

struct TableColumn {
    QString table;
    QString name;
    bool operator==(const TableColumn &other) const = default;
};

struct DeletableModule {
    const char *module;
    bool tree;
    // The held record's and the free record's columns, each given its ID.
    const char *columns;
    const char *held;
    const char *free;
    // The record's own detail rows: no holders, they go with it.
    QList<TableColumn> details;
    // What only records the past: no holders, they stay.
    QList<TableColumn> history = {};
};

// Rows that hold only while they carry something: stock that is not zero, a
// coupon used on a bill. Idle, they go with the record.
struct CarryingColumn {
    const char *table;
    const char *column;
    const char *holding;
    const char *idle;
};
constexpr CarryingColumn kCarrying[] = {{"T_L_STOCK", "QTY", "5", "0"}, {"T_L_COUPON", "ISUSED", "1", "0"}};

const TableColumn kZeroStockOfShop{"T_L_STOCK", "T_L_SHOP_ID"};
const TableColumn kZeroStockOfGoods{"T_L_STOCK", "T_L_GOODS_ID"};

const DeletableModule kModules[] = {
    {"T_L_SHOP",
     false,
     "CODE, NAME",
     "'S-H', N'分店'",
     "'S-F', N'空店'",
     {{"T_L_GOODS_SHOP", "T_L_SHOP_ID"},
      {"T_L_GOODS_JC_SHOP", "T_L_SHOP_ID"},
      {"T_L_SHOP_PRI", "T_L_SHOP_ID"},
      {"T_L_CLIENTLEVEL_DETAIL", "T_L_SHOP_ID"},
      kZeroStockOfShop},
     {{"T_L_CALLRECORD", "T_L_SHOP_ID"}, {"T_L_CANCELBILL", "T_L_SHOP_ID"}}},
    {"T_L_EMPLOY",
     false,
     "CODE, NAME",
     "'E-H', N'店员'",
     "'E-F', N'新人'",
     {{"T_L_SHOP_PRI", "T_L_EMPLOY_ID"}, {"T_L_USERPRI", "USERID"}},
     {{"T_L_LOG", "T_L_EMPLOY_ID"},
      {"T_L_CALLRECORD", "CREATEUSER"},
      {"T_L_SMSLOG", "CREATEUSER"},
      {"T_L_CANCELBILL", "CREATEUSER"}}},
    {"T_L_CLIENT",
     false,
     "CODE, NAME",
     "'C-H', N'会员'",
     "'C-F', N'新会员'",
     {{"T_L_COUPON", "T_L_CLIENT_ID"}},
     {{"T_L_CALLRECORD", "T_L_CLIENT_ID"}, {"T_L_CANCELBILL", "T_L_CLIENT_ID"}}},
    {"T_L_CLIENTLEVEL",
     false,
     "CODE, NAME",
     "'L-H', N'金卡'",
     "'L-F', N'银卡'",
     {{"T_L_CLIENTLEVEL_DETAIL", "T_L_CLIENTLEVEL_ID"}, {"T_L_CLIENTLEVEL_GOODSTYPE", "T_L_CLIENTLEVEL_ID"}}},
    {"T_L_CLIENTTYPE", true, "CODE, NAME", "'91', N'老客'", "'92', N'新客'", {}},
    {"T_L_GOODS",
     false,
     "CODE, NAME",
     "'G-H', N'茶'",
     "'G-F', N'水'",
     {{"T_L_GOODS_SHOP", "T_L_GOODS_ID"}, kZeroStockOfGoods}},
    {"T_L_GOODS_JC",
     false,
     "CODE, NAME",
     "'J-H', N'洗车'",
     "'J-F', N'按摩'",
     {{"T_L_GOODS_JC_DETAIL", "MID"}, {"T_L_GOODS_JC_SHOP", "T_L_GOODS_JC_ID"}}},
    {"T_L_GOODS_JC_TC", false, "CODE, NAME", "'P-H', N'套餐'", "'P-F', N'空套餐'", {{"T_L_GOODS_JC_TC_DETAIL", "MID"}}},
    {"T_L_GOODS_JS", false, "CODE, NAME", "'T-H', N'台球'", "'T-F', N'桌游'", {}},
    {"T_L_GOODSTYPE",
     true,
     "CODE, NAME",
     "'93', N'饮料'",
     "'94', N'零食'",
     {{"T_L_CLIENTLEVEL_GOODSTYPE", "T_L_GOODSTYPE_ID"}}},
    {"T_L_TICHENG",
     false,
     "CODE, NAME",
     "'K-H', N'模版'",
     "'K-F', N'空模版'",
     {{"T_L_TICHENG_BILL", "T_L_TICHENG_ID"},
      {"T_L_TICHENG_1", "T_L_TICHENG_ID"},
      {"T_L_TICHENG_2", "T_L_TICHENG_ID"},
      {"T_L_TICHENG_3", "T_L_TICHENG_ID"},
      {"T_L_TICHENG_4", "T_L_TICHENG_ID"},
      {"T_L_TICHENG_5", "T_L_TICHENG_ID"}}},
    {"T_L_RESERVE", false, "NAME, MOBILE", "N'预约', '1'", "N'空预约', '2'", {}},
};

class DeleteHoldersTest : public ScreensDatabaseTest {
protected:
    void TearDown() override
    {
        list.reset();
        tree.reset();
        ScreensDatabaseTest::TearDown();
    }

    QString HeldId(const DeletableModule &m) { return QStringLiteral("H-") + QLatin1String(m.module); }
    QString FreeId(const DeletableModule &m) { return QStringLiteral("F-") + QLatin1String(m.module); }

    void AddRecords(const DeletableModule &m)
    {
        Run(QStringLiteral("insert into %1(ID, %2) values('%3', %4), ('%5', %6)")
                .arg(QLatin1String(m.module), QLatin1String(m.columns), HeldId(m), QLatin1String(m.held), FreeId(m),
                     QLatin1String(m.free)));
    }

    // Tables, then the columns of each, of the shipped schema.
    QList<TableColumn> SchemaColumns()
    {
        const ResultSet rows = MainConn->Direct().query(QStringLiteral(
            "select o.name, c.name from sysobjects o join syscolumns c on c.id=o.id where o.xtype='U' order by 1, 2"));
        QList<TableColumn> columns;
        for (const QVariantList &row : rows.rows)
            columns << TableColumn{row.value(0).toString(), row.value(1).toString()};
        return columns;
    }

    // The views that list the held record by its ID: lookups standing for
    // the module (the salesmen are operators).
    QStringList LookupViews(const DeletableModule &m)
    {
        QStringList views;
        for (const QString &view : Column("select o.name from sysobjects o join syscolumns c on c.id=o.id "
                                          "where o.xtype='V' and c.name='ID'"))
            if (Count(QStringLiteral("select count(*) from %1 where ID='%2'").arg(view, HeldId(m))) > 0)
                views << view;
        return views;
    }

    // What may hold the module's records, found from the schema and the
    // dictionary, not from the rule's declaration.
    QList<TableColumn> Holders(const DeletableModule &m)
    {
        const QString module = QLatin1String(m.module);
        const QStringList referred = QStringList{module} + LookupViews(m);
        QList<TableColumn> holders;
        const QList<TableColumn> schema = SchemaColumns();
        for (const TableColumn &column : schema) {
            const QString name = column.name.toUpper();
            for (const QString &referredName : referred) {
                const QString key = referredName.toUpper() + QStringLiteral("_ID");
                if ((name.endsWith(key) || name.startsWith(key + QLatin1Char('_'))) && !holders.contains(column))
                    holders << column;
            }
        }
        for (const QString &name : referred) {
            const ResultSet rows = MainConn->Direct().query(
                QStringLiteral("select MOD, COL from T_DD_COL_TABLE where FKMOD=:m"), {{QStringLiteral("m"), name}});
            for (const QVariantList &row : rows.rows) {
                const TableColumn column{row.value(0).toString(), row.value(1).toString()};
                if (schema.contains(column) && !holders.contains(column))
                    holders << column;
            }
        }
        if (m.tree)
            holders << TableColumn{module, QStringLiteral("PID")};
        QList<TableColumn> found;
        for (const TableColumn &holder : holders)
            if ((!m.details.contains(holder) || Carrying(holder)) && !m.history.contains(holder))
                found << holder;
        return found;
    }

    static const CarryingColumn *Carrying(const TableColumn &column)
    {
        for (const CarryingColumn &carrying : kCarrying)
            if (column.table == QLatin1String(carrying.table))
                return &carrying;
        return nullptr;
    }

    // One row of the table naming the value in the column (a row of the
    // module's own table with an ID of its own), carrying something when it
    // holds; a required column the row lacks gets a filler.
    void AddRow(const TableColumn &column, const QString &value, bool ownTable = false, bool holding = true)
    {
        QStringList names{column.name};
        QStringList values{QLatin1Char('\'') + value + QLatin1Char('\'')};
        if (const CarryingColumn *carrying = Carrying(column)) {
            names << QLatin1String(carrying->column);
            values << QLatin1String(holding ? carrying->holding : carrying->idle);
        }
        if (ownTable) {
            names << QStringLiteral("ID");
            values << QStringLiteral("'row-") + value + QLatin1Char('\'');
        }
        // The payment journal checks its service and kind.
        if (column.table == QLatin1String("T_L_PAYJOURNAL")) {
            names << QStringLiteral("SERVICE") << QStringLiteral("KIND");
            values << QStringLiteral("'alipay'") << QStringLiteral("'pay'");
        }
        const QString required = QStringLiteral("NOT NULL constraint failed: %1.").arg(column.table);
        for (int tries = 0; tries < 10; ++tries) {
            try {
                Run(QStringLiteral("insert into %1(%2) values(%3)")
                        .arg(column.table, names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
                return;
            } catch (const SqlError &error) {
                const int at = error.text().indexOf(required);
                ASSERT_GE(at, 0) << column.table.toStdString() << ": " << error.text().toStdString();
                names << error.text().mid(at + required.size()).section(QLatin1Char(' '), 0, 0);
                values << QStringLiteral("'filler%1'").arg(tries);
            }
        }
        FAIL() << "no row fits " << column.table.toStdString();
    }

    void OpenForm(const DeletableModule &m)
    {
        list.reset();
        tree.reset();
        if (m.tree)
            tree = OpenModuleForm<TfrmBaseTree>(QLatin1String(m.module));
        else
            list = OpenModuleForm<TfrmBaseList>(QLatin1String(m.module));
    }

    // Focuses the record in the open form and clicks 删除 with the answers.
    QStringList Delete(const QString &id, const QList<QMessageBox::StandardButton> &answers)
    {
        QWidget *form = list ? static_cast<QWidget *>(list.get()) : tree.get();
        DBPkg *data = list ? list->pData : tree->pData;
        data->Refresh();
        if (!data->GetDS()->Locate(QStringLiteral("ID"), {id}))
            return {QStringLiteral("not listed: ") + id};
        if (list) {
            QItemSelectionModel *selection = Find<GridView>(form, "grdData")->Table()->selectionModel();
            selection->clearSelection();
            selection->select(selection->model()->index(data->GetDS()->RecNo() - 1, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        return ClickAnsweringAll(form, QStringLiteral("btnDelete"), answers);
    }

    std::unique_ptr<TfrmBaseList> list;
    std::unique_ptr<TfrmBaseTree> tree;
};

}   // namespace

TEST_F(DeleteHoldersTest, EveryStoredHolderRefusesTheDeleteAndAFreeRecordGoesWithItsDetails)
{
    for (const DeletableModule &m : kModules) {
        SCOPED_TRACE(m.module);
        AddRecords(m);
        const QList<TableColumn> holders = Holders(m);
        OpenForm(m);
        for (const TableColumn &holder : holders) {
            SCOPED_TRACE((holder.table + QLatin1Char('.') + holder.name).toStdString());
            AddRow(holder, HeldId(m), holder.table == QLatin1String(m.module));
            EXPECT_EQ(Delete(HeldId(m), {QMessageBox::Ok}).join(QLatin1Char('|')).toStdString(),
                      kRefused.toStdString());
            Run(QStringLiteral("delete from [%1] where [%2]='%3'").arg(holder.table, holder.name, HeldId(m)));
        }
        EXPECT_EQ(
            Count(QStringLiteral("select count(*) from %1 where ID='%2'").arg(QLatin1String(m.module), HeldId(m))), 1);

        for (const TableColumn &detail : m.details)
            AddRow(detail, FreeId(m), false, false);
        for (const TableColumn &past : m.history)
            AddRow(past, FreeId(m));
        const QStringList texts = m.tree ? Delete(FreeId(m), {QMessageBox::Ok})
                                         : Delete(FreeId(m), {QMessageBox::Yes, QMessageBox::Ok});
        EXPECT_EQ(texts.value(0),
                  m.tree ? QStringLiteral("确定要执行删除操作？") : QStringLiteral("确定要删除此条数据？"));
        EXPECT_EQ(
            Count(QStringLiteral("select count(*) from %1 where ID='%2'").arg(QLatin1String(m.module), FreeId(m))), 0);
        for (const TableColumn &detail : m.details)
            EXPECT_EQ(
                Count(
                    QStringLiteral("select count(*) from %1 where %2='%3'").arg(detail.table, detail.name, FreeId(m))),
                0)
                << detail.table.toStdString();
        for (const TableColumn &past : m.history)
            EXPECT_EQ(
                Count(QStringLiteral("select count(*) from %1 where %2='%3'").arg(past.table, past.name, FreeId(m))), 1)
                << past.table.toStdString();
    }
}

// The delete check only reads: the declaration comes as a connection opens the file.
TEST_F(DeleteHoldersTest, AnOlderDatabaseGetsTheDeclarationAndTheMembersViewWhenAConnectionOpensIt)
{
    MainConn->Direct().executeNative(
        QStringLiteral("DROP TABLE T_DD_HOLDER; DROP VIEW VIW_DELETE_T_L_CLIENT; "
                       "CREATE VIEW VIW_DELETE_T_L_CLIENT AS SELECT ID FROM T_L_CLIENT WHERE ifnull(AMT, 0) <> 0"));
    Run("insert into T_L_CLIENT(ID, CODE, NAME) values('m1', '001', N'甲') "
        "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', N'茶') "
        "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 5) "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('b1', 'm1', 'j1', 0)");
    EXPECT_EQ(Count("select count(*) from VIW_DELETE_T_L_CLIENT where ID='m1'"), 0);
    OpenStandaloneMainConn();
    EXPECT_GT(Count("select count(*) from T_DD_HOLDER"), 100);
    EXPECT_EQ(RowsText("exec PRO_CHECK_DEL 'T_L_GOODS','g1'"), "T_L_STOCK T_L_GOODS_ID | ");
    EXPECT_EQ(Count("select count(*) from VIW_DELETE_T_L_CLIENT where ID='m1'"), 1);
    // A hostile declaration row names no table: it is passed over, never run.
    Run("insert into T_DD_HOLDER(MOD, HOLDER, COL) values('T_L_GOODS', 'T_L_STOCK] where 1=1 --', 'X')");
    EXPECT_EQ(RowsText("exec PRO_CHECK_DEL 'T_L_GOODS','g1'"), "T_L_STOCK T_L_GOODS_ID | ");
    EXPECT_EQ(RowsText("exec PRO_CHECK_DEL 'T_L_GOODS','g''2'"), "");
}

// A dictionary reference holds from a stored table's module, not from a
// report's, even where a table bears the report's name.
TEST_F(DeleteHoldersTest, AReportsReferenceHoldsNothing)
{
    MainConn->Direct().executeNative(
        QStringLiteral("CREATE TABLE RPT_SHOPS_X (ID NVARCHAR(50), T_L_SHOP_ID NVARCHAR(50))"));
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('S1', '091', N'分店') "
        "insert into RPT_SHOPS_X(ID, T_L_SHOP_ID) values('r1', 'S1') "
        "insert into T_DD_MOD_TABLE(MOD, BASE, LBL, ISTABLE) values('RPT_SHOPS_X', 'Report', N'报表', 0) "
        "insert into T_DD_COL_TABLE(MOD, COL, LBL, TYPE, FKMOD) values('RPT_SHOPS_X', 'T_L_SHOP_ID', N'门店', "
        "'STR(50)', 'T_L_SHOP')");
    EXPECT_EQ(RowsText("exec PRO_CHECK_DEL 'T_L_SHOP','S1'"), "");
    Run("update T_DD_MOD_TABLE set BASE='List', ISTABLE=1 where MOD='RPT_SHOPS_X'");
    EXPECT_EQ(RowsText("exec PRO_CHECK_DEL 'T_L_SHOP','S1'"), "RPT_SHOPS_X T_L_SHOP_ID | ");
}
