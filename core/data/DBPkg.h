#pragma once
#include "platform/base/ErrorKind.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldDef.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class DBConnection;
class DataSetModel;
class QObject;

// The data-access object: a result set (qry) with its change log, the model
// grids bind to (ds), the text of the last query, and the three operations
// that reach the database. Each returns success and leaves the reason of a
// failure in the error text and its kind in LastErrorKind(); nothing is raised
// to the caller. The back end is chosen per call by the connection's Tag.
class DBPkg {
public:
    explicit DBPkg(QObject *form = nullptr);
    ~DBPkg();
    DBPkg(const DBPkg &) = delete;
    DBPkg &operator=(const DBPkg &) = delete;

    void SetConn(DBConnection *conn) { Conn = conn; }
    // The column dictionary of the data's module; the data learns the module from it.
    void SetDD(DBPkg *dd);

    // Runs a query and replaces qry's content with its whole result.
    bool DBSQL(const QString &sql, QString &errorText);
    // Runs a statement, a batch or an exec that returns no rows.
    bool doSQL(const QString &sql, QString &errorText);
    // Writes qry's change log to the table, rows found by the key field, all
    // or nothing; a modified or deleted row that no longer exists fails it.
    bool SaveData(const QString &tableName, const QString &keyField, QString &errorText);
    // DBSQL of SelfSQL with SelfErrMsg as error text.
    void Refresh();
    // What broke in the last of the three calls; None after a success.
    ErrorKind LastErrorKind() const { return failureKind_; }

    // qry while the connection is open, otherwise an always closed data set.
    DataSet *GetDS();
    bool IsNotNull();

    // SQL literals: of a key value, and of a field value by its type.
    static QString vartosql(const QVariant &value);
    static QString GetValueByType(FieldType type, const QVariant &value);
    // The value such a literal carries, to be bound in its place with the
    // same effect: null, a whole number (a bit) or the literal's text.
    static QVariant SqlValue(const QVariant &value);
    static QVariant SqlValueByType(FieldType type, const QVariant &value);
    // The literal of such a value.
    static QString SqlLiteral(const QVariant &sqlValue);

    QObject *Form = nullptr;
    DBConnection *Conn = nullptr;
    DataSet *qry = nullptr;
    DataSetModel *ds = nullptr;
    DBPkg *pDD = nullptr;
    QString SelfSQL;
    QString SelfErrMsg;

private:
    bool CanReachDatabase() const;
    // In network mode a link lost earlier (the server was away) is made
    // again before the call; false, with the connect message shown, when
    // the server is still out of reach.
    bool ReachServer(QString &errorText);
    bool Reach(QString &errorText);
    bool DBSQL_S(const QString &sql, QString &errorText);
    bool doSQL_S(const QString &sql, QString &errorText);
    bool SaveData_S(const QString &tableName, const QString &keyField, QString &errorText);
    bool DBSQL_M(const QString &sql, QString &errorText);
    bool doSQL_M(const QString &sql, QString &errorText);
    bool SaveData_M(const QString &tableName, const QString &keyField, QString &errorText);

    ErrorKind failureKind_ = ErrorKind::None;
    std::unique_ptr<DataSet> ownedQry_;
    std::unique_ptr<DataSetModel> ownedDs_;
};

// The first column of the first row of a query through WorkDB; none when the
// query failed, gave no row or a null.
std::optional<QVariant> WorkDBFirstValue(const QString &sql);
