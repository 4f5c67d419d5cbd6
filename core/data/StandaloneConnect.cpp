#include "core/data/StandaloneConnect.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/UserNotice.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QDir>
#include <QFileInfo>

const QString kDatabaseServiceName = QStringLiteral("MSSQLSERVER");
const QString kDatabaseName = QStringLiteral("PV_TESSVIK");
const QString kDefaultDBPassword = QStringLiteral("qomtiv");

namespace {

QString DataFolder()
{
    return ProgramPath(QStringLiteral("Data"));
}

bool DataFolderUsable()
{
    const QFileInfo folder(DataFolder());
    return folder.isDir() && folder.isReadable() && folder.isWritable();
}

void ConnectTo(const QString &database)
{
    MainConn->Close();
    MainConn->ConnectionName = QStringLiteral("MSSQLConnection");
    MainConn->DriverName = QStringLiteral("MSSQL");
    const QString user = AppInfo.GetString(QStringLiteral("DBUserName"));
    MainConn->SetParam(QStringLiteral("HostName"), AppInfo.GetString(QStringLiteral("ServerIP")));
    MainConn->SetParam(QStringLiteral("User_Name"), user);
    MainConn->SetParam(QStringLiteral("UserName"), user);
    MainConn->SetParam(QStringLiteral("Password"), AppInfo.GetString(QStringLiteral("DBPassword")));
    MainConn->SetParam(QStringLiteral("DataBase"), database);
    MainConn->Tag = 1;
    MainConn->Open();
}

bool IsAttached(const QString &databaseName, bool &attached)
{
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("Select 1 From sysdatabases where name=") + QuotedStr(databaseName), error))
        return false;
    attached = WorkDB->IsNotNull();
    return true;
}

QString AttachStatement(const QString &databaseName)
{
    const QString folder = ProgramFolder() + QStringLiteral("/Data/") + databaseName;
    return QStringLiteral("exec sp_attach_db [") + databaseName + QStringLiteral("], @filename1 =N")
           + QuotedStr(folder + QStringLiteral(".mdf")) + QStringLiteral(",@filename2 =N")
           + QuotedStr(folder + QStringLiteral(".ldf"));
}

// False (shown) when the file is there but cannot be attached.
bool AttachShippedDatabaseIfMissing(const QString &databaseName)
{
    bool attached = true;
    if (!IsAttached(databaseName, attached) || attached)
        return true;
    if (!QFileInfo::exists(DataFolder() + QLatin1Char('/') + databaseName + QStringLiteral(".mdf")))
        return true;
    try {
        MainConn->Direct().execute(AttachStatement(databaseName));
        return true;
    } catch (const SqlError &e) {
        LogError(e.text());
        NotifyUser(NoticeKind::Error, QStringLiteral("附加数据库失败，请确认数据库文件存在并且对其有完全的访问权限！"), QStringLiteral("提示"));
        return false;
    }
}

}

int GetServiceState(const QString &machineName, const QString &serviceName)
{
    if (!SqlServer::isLocalHost(machineName) || serviceName.compare(kDatabaseServiceName, Qt::CaseInsensitive) != 0)
        return 0;
    return DataFolderUsable() ? SERVICE_RUNNING : SERVICE_STOPPED;
}

bool IsServiceMissing(const QString &machineName, const QString &serviceName)
{
    return GetServiceState(machineName, serviceName) == 0;
}

bool IsServiceRunning(const QString &machineName, const QString &serviceName)
{
    return GetServiceState(machineName, serviceName) == SERVICE_RUNNING;
}

bool StartDatabaseService()
{
    return QDir().mkpath(DataFolder()) && DataFolderUsable();
}

bool ConnectStandalone(const QString &databaseName)
{
    if (IsServiceMissing(QString(), kDatabaseServiceName)) {
        NotifyUser(NoticeKind::Error, QStringLiteral("尚未安装数据库引擎程序MSDE/SQL SERVER，请先安装！"), QStringLiteral("错误"));
        return false;
    }
    if (!IsServiceRunning(QString(), kDatabaseServiceName))
        StartDatabaseService();
    try {
        ConnectTo(QStringLiteral("master"));
        WorkDB->SetConn(MainConn);
        if (!AttachShippedDatabaseIfMissing(databaseName))
            return false;
        ConnectTo(databaseName);
        return true;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
        return false;
    }
}
