// DATETIME columns store one form whatever form a value came in, and a
// date-time literal compared with them is brought to that form; values of a
// file written before stay, read and compare as they did.
#include "EngineFixture.h"

#include "platform/sqlengine/DateText.h"

#include <QDateTime>

#include <sqlite3.h>

namespace {

class DateTimeStorageTest : public EngineTest {
protected:
    // A new connection, as the next start of the program makes.
    void Reconnect() { db = server.connect(QStringLiteral("SHOP")); }

    qint64 Count(const QString &where)
    {
        return db->query(QStringLiteral("select count(*) from T_ITEM where ") + where)
            .rows.value(0)
            .value(0)
            .toLongLong();
    }

    // What the file says of its own schema, read past the engine.
    int SchemaVersion()
    {
        sqlite3 *raw = nullptr;
        const QByteArray path = server.databaseFile(QStringLiteral("SHOP")).toUtf8();
        sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA schema_version", -1, &statement, nullptr);
        const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close_v2(raw);
        return version;
    }
};

}   // namespace

TEST_F(DateTimeStorageTest, ALiteralAndGetdateOfTheSameSecondCompareEqual)
{
    Reconnect();
    db->execute(QStringLiteral("insert into T_ITEM(ID, BDATE) values('g', getdate())"));
    const QDateTime now = db->query(QStringLiteral("select BDATE from T_ITEM where ID='g'")).rows[0][0].toDateTime();
    EXPECT_EQ(now.time().msec(), 0) << "stored to the second";
    const QString second = FormatStoredDateTime(now);
    const QString slashed = QString(second).replace(QLatin1Char('-'), QLatin1Char('/'));
    const QStringList forms{second, slashed, second + QStringLiteral(".000"), QString(second).replace(' ', 'T') + ".4"};
    for (int i = 0; i < forms.size(); ++i)
        db->execute(QStringLiteral("insert into T_ITEM(ID, BDATE) values('l%1', '%2')").arg(i).arg(forms[i]));
    db->execute(QStringLiteral("update T_ITEM set BDATE='%1' where ID='3'").arg(slashed));

    const qint64 sameSecond = 1 + forms.size() + 1;
    EXPECT_EQ(Count(QStringLiteral("BDATE = (select BDATE from T_ITEM where ID='g')")), sameSecond);
    for (const QString &form : forms) {
        EXPECT_EQ(Count(QStringLiteral("BDATE = '%1'").arg(form)), sameSecond) << form.toStdString();
        EXPECT_EQ(Count(QStringLiteral("'%1' >= BDATE and BDATE > '2001-01-01 00:00'").arg(form)), sameSecond)
            << form.toStdString();
        EXPECT_EQ(Count(QStringLiteral("BDATE between '%1' and '%1'").arg(form)), sameSecond) << form.toStdString();
    }
    // A statement of a shape shared with others binds its literals: the same holds.
    EXPECT_EQ(
        db->execute(QStringLiteral("update T_ITEM set QTY=42 where BDATE<='%1' and ID<>'1'").arg(slashed)).rowsAffected,
        sameSecond + 1);
    // A bare date still meets a date as text, and other texts are left alone.
    EXPECT_EQ(Count(QStringLiteral("BDATE >= '%1'").arg(now.date().toString(Qt::ISODate))), sameSecond);
    EXPECT_EQ(Count(QStringLiteral("NAME = '12:30 pear'")), 0);
}

TEST_F(DateTimeStorageTest, AFileWrittenBeforeReadsAndComparesAsBefore)
{
    // Written the way the engine wrote before: getdate() with milliseconds, saves to the second.
    db->executeNative(QStringLiteral("INSERT INTO T_ITEM(ID, BDATE) VALUES('m', '2001-01-01 08:00:00.250');"
                                     "INSERT INTO T_ITEM(ID, BDATE) VALUES('s', '2001-01-01 08:00:00')"));
    Reconnect();
    const int equipped = SchemaVersion();
    Reconnect();
    EXPECT_EQ(SchemaVersion(), equipped) << "a file already equipped is not written";

    EXPECT_EQ(db->query(QStringLiteral("select BDATE from T_ITEM where ID='m'")).rows[0][0].toDateTime(),
              QDateTime(QDate(2001, 1, 1), QTime(8, 0, 0, 250)));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where BDATE = '2001-01-01 08:00:00'")), "s");
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where BDATE > '2001-01-01 08:00:00' order by ID")), "m");
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where BDATE < '2000-03-01 00:00:00' order by ID")), "1;2");
    EXPECT_EQ(Count(QStringLiteral("BDATE like '%.%'")), 3) << "values stored before stay as they were";

    // A row changed now takes the one form.
    db->execute(QStringLiteral("update T_ITEM set BDATE='2001/01/01 08:00:00.250' where ID='m'"));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where BDATE = '2001-01-01 08:00:00' order by ID")), "m;s");
}
