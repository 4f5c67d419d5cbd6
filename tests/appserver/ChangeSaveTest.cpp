// A record with its detail batch saved through the application server: one
// transaction there too.
#include "ServerFixture.h"

#include "core/data/ChangeSave.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"

// A record saved together with a statement batch in one call must be stored whole or not at all; a
// refused batch leaves both the table and the dataset's pending change as they were.
TEST_F(AppServerTest, ARecordWithItsBatchIsStoredWholeOrNotAtAllThroughTheServer)
{
    DBPkg goods;
    goods.SetConn(&net);
    // The condition 1=2 returns no rows but still gives the dataset T_TEST's columns, so Append
    // starts from an empty set.
    ASSERT_TRUE(goods.DBSQL("select * from T_TEST where 1=2", LastErrMsg));
    goods.GetDS()->Append();
    goods.GetDS()->FieldByName("ID").SetValue(QVariant("C"));
    goods.GetDS()->FieldByName("NAME").SetValue(QVariant(QStringLiteral("丙's")));
    goods.GetDS()->Post();
    const QString batch = "update T_TEST set QTY=QTY+1 where ID='A'";
    // This trigger aborts every update on T_TEST, so the batch fails after the insert of C and the
    // whole save must roll back.
    MainConn->Direct().executeNative("create trigger REFUSE_TEST before update on T_TEST "
                                     "begin select raise(abort, 'refused'); end");
    QString error;
    EXPECT_FALSE(SaveChangesWithBatch(&net, {{&goods, "T_TEST"}}, batch, error));
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_TEST where ID='C'"), 0);
    // The dataset still holds its unsaved change, so the same call can be retried once the trigger
    // is gone.
    EXPECT_GT(goods.GetDS()->ChangeCount(), 0);

    MainConn->Direct().executeNative("drop trigger REFUSE_TEST");
    EXPECT_TRUE(SaveChangesWithBatch(&net, {{&goods, "T_TEST"}}, batch, error)) << error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_TEST where ID='C'"), QStringLiteral("丙's"));
    // Only the successful save's increment counts; the refused one left QTY untouched.
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);
    // A successful save clears the dataset's pending changes.
    EXPECT_EQ(goods.GetDS()->ChangeCount(), 0);

    // A picture cannot travel in a statement text: refused before anything is sent.
    goods.GetDS()->Edit();
    goods.GetDS()->FieldByName("PIC").SetValue(QVariant(QByteArray("\x89PNG")));
    goods.GetDS()->Post();
    EXPECT_FALSE(SaveChangesWithBatch(&net, {{&goods, "T_TEST"}}, batch, error));
    // QTY is still 4, so the batch was not run when the save refused the byte-array value.
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);
}
