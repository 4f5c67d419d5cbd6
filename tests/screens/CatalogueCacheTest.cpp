// The catalogue's columns kept per table until the module dictionary is
// read again, on a fresh shop database.
#include "screens/CatalogueCache.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"

namespace {

// Fixture on the fresh shop database, with one helper that changes a table's shape so that a stale
// cached column list can be told from a fresh one.
class CatalogueCacheTest : public ScreensDatabaseTest {
protected:
    // Adds a MEMO column through a native statement on the main connection. Only the catalogue
    // sees it, and the cache only sees it once it reads the catalogue again.
    void AddColumn(const char *table)
    {
        MainConn->Direct().executeNative(
            QStringLiteral("ALTER TABLE %1 ADD COLUMN MEMO NVARCHAR(50)").arg(QLatin1String(table)));
    }
};

TEST_F(CatalogueCacheTest, ColumnsAreReadOnceAndReadAgainAfterTheModuleDictionary)
{
    // The first call reads the catalogue and keeps the list for the table.
    const QStringList first = CachedCatalogueColumns("T_L_GOODSTYPE");
    ASSERT_TRUE(first.contains("CODE"));
    AddColumn("T_L_GOODSTYPE");
    EXPECT_EQ(CachedCatalogueColumns("T_L_GOODSTYPE"), first) << "the catalogue is not asked again";
    // Reading the module dictionary again drops every kept list, so the next call asks the
    // catalogue and finds MEMO.
    LoadModDict();
    EXPECT_TRUE(CachedCatalogueColumns("T_L_GOODSTYPE").contains("MEMO"));
}

TEST_F(CatalogueCacheTest, ANewModuleDictionaryForgetsTheColumns)
{
    ASSERT_FALSE(CachedCatalogueColumns("T_L_GOODSTYPE").contains("MEMO"));
    AddColumn("T_L_GOODSTYPE");
    // Pointing ModDictDB at a different DBPkg also counts as a new dictionary. The old pointer is
    // put back before the replacement on the stack goes out of scope.
    DBPkg *previous = ModDictDB;
    DBPkg replacement;
    replacement.SetConn(MainConn);
    ModDictDB = &replacement;
    const QStringList columns = CachedCatalogueColumns("T_L_GOODSTYPE");
    ModDictDB = previous;
    EXPECT_TRUE(columns.contains("MEMO"));
}

TEST_F(CatalogueCacheTest, ATableNotThereYetIsAskedForAgain)
{
    // An empty answer is not kept, so the table created next is listed on the very next call.
    EXPECT_TRUE(CachedCatalogueColumns("T_X_LATER").isEmpty());
    MainConn->Direct().executeNative("CREATE TABLE T_X_LATER (ID NVARCHAR(50), NAME NVARCHAR(50))");
    EXPECT_EQ(CachedCatalogueColumns("T_X_LATER"), QStringList({"ID", "NAME"}));
}

}   // namespace
