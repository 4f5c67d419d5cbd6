#include "core/data/StandaloneConnect.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/UserNotice.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <exception>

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
    // Always the engine of the program folder: ServerIP is the host of network mode.
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("localhost"));
    MainConn->SetParam(QStringLiteral("User_Name"), user);
    MainConn->SetParam(QStringLiteral("UserName"), user);
    MainConn->SetParam(QStringLiteral("Password"), AppInfo.GetString(QStringLiteral("DBPassword")));
    MainConn->SetParam(QStringLiteral("DataBase"), database);
    MainConn->Tag = 1;
    MainConn->Open();
}

// A workstation moved from network mode keeps its ServerIP; worth a line when looking for a fault.
void NoteServerIPOfNetworkMode()
{
    const QString serverIP = AppInfo.GetString(QStringLiteral("ServerIP"));
    if (!SqlServer::isLocalHost(serverIP))
        LogError(QStringLiteral("Standalone mode opens the database engine of this computer; [Login] ServerIP \"%1\" "
                                "is used by network mode only.")
                     .arg(serverIP));
}

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What is wrong with one database file, in words an operator can act on;
// empty when nothing is seen.
QString FileProblem(const QString &file, bool catalogue)
{
    switch (SqlServer::databaseFileState(file)) {
    case DatabaseFileState::Usable:
        return {};
    case DatabaseFileState::Missing:
        return catalogue ? QString()
                         : QStringLiteral("找不到数据库文件“%1”！\n请从备份恢复该文件后重新登录。").arg(Shown(file));
    case DatabaseFileState::NotWritable:
        return QStringLiteral("数据库文件“%1”无法读写！\n请确认程序对该文件有读写权限后重新登录。").arg(Shown(file));
    case DatabaseFileState::Damaged:
        return catalogue
                   ? QStringLiteral("数据库目录文件“%1”已损坏！\n请删除该文件后重新登录，程序会重新附加数据库文件。")
                         .arg(Shown(file))
                   : QStringLiteral("数据库文件“%1”已损坏，无法打开！\n请从备份恢复该文件后重新登录。")
                         .arg(Shown(file));
    }
    return {};
}

// Why the engine could not open the database; empty when no cause is seen.
QString StartupProblem(const QString &databaseName)
{
    if (!DataFolderUsable())
        return QStringLiteral("数据文件夹“%1”无法写入！\n请确认程序对该文件夹有读写权限后重新登录。")
            .arg(Shown(DataFolder()));
    const SqlServer engine(DataFolder());
    const QString catalogue = engine.masterFile();
    if (QFileInfo(catalogue).size() > 0) {
        if (const QString problem = FileProblem(catalogue, true); !problem.isEmpty())
            return problem;
    }
    QString file;
    try {
        file = engine.databaseFile(databaseName);
    } catch (const SqlError &) {
    }
    if (file.isEmpty())
        file = DataFolder() + QLatin1Char('/') + databaseName + QStringLiteral(".mdf");
    if (const QString problem = FileProblem(file, false); !problem.isEmpty())
        return problem;
    // ErrorLog.txt is then often on the same disk and stays empty.
    if (engine.diskFull())
        return QStringLiteral("数据文件夹“%1”所在的磁盘已满！\n请腾出磁盘空间后重新登录。").arg(Shown(DataFolder()));
    return {};
}

void ShowStartupFailure(const QString &databaseName)
{
    const QString problem = StartupProblem(databaseName);
    NotifyUser(NoticeKind::Error,
               problem.isEmpty() ? QStringLiteral("无法打开数据库，原因已记录在“%1”中。").arg(Shown(ErrorLogPath()))
                                 : problem,
               QStringLiteral("错误"));
}

bool IsAttached(const QString &databaseName, bool &attached)
{
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("Select 1 From sysdatabases where name=") + QuotedStr(databaseName), error))
        return false;
    attached = WorkDB->IsNotNull();
    return true;
}

// How long the start may be quiet before it says what it waits on.
constexpr int kWaitingNoticeAfterMs = 300;

// The engine checks the whole file before it attaches it: on a large file
// that is many seconds at the disk's speed, so it runs on a thread of its
// own while this one goes on with timers and painting (not with input),
// saying what it does once it takes more than a moment.
void AttachOffTheInterfaceThread(const QString &databaseName, const WaitingNotice &waiting)
{
    const QString file = DataFolder() + QLatin1Char('/') + databaseName + QStringLiteral(".mdf");
    std::exception_ptr failure;
    QThread *thread = QThread::create([&] {
        try {
            SqlServer(DataFolder()).attachDatabase(databaseName, file);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer notice;
    notice.setSingleShot(true);
    bool noticeShown = false;
    QObject::connect(&notice, &QTimer::timeout, [&] {
        noticeShown = true;
        waiting(QStringLiteral("正在检查数据库…"));
    });
    thread->start();
    if (waiting)
        notice.start(kWaitingNoticeAfterMs);
    if (QCoreApplication::instance())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    if (noticeShown)
        waiting(QString());
    if (failure)
        std::rethrow_exception(failure);
}

// False (shown) when the file is there but cannot be attached.
bool AttachShippedDatabaseIfMissing(const QString &databaseName, const WaitingNotice &waiting)
{
    bool attached = true;
    if (!IsAttached(databaseName, attached) || attached)
        return true;
    if (!QFileInfo::exists(DataFolder() + QLatin1Char('/') + databaseName + QStringLiteral(".mdf")))
        return true;
    try {
        AttachOffTheInterfaceThread(databaseName, waiting);
        return true;
    } catch (const SqlError &e) {
        LogError(e.text());
        const QString problem = StartupProblem(databaseName);
        NotifyUser(NoticeKind::Error,
                   problem.isEmpty() ? QStringLiteral("附加数据库失败，请确认数据库文件存在并且对其有完全的访问权限！")
                                     : QStringLiteral("附加数据库失败！\n") + problem,
                   QStringLiteral("提示"));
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

bool ConnectStandalone(const QString &databaseName, const WaitingNotice &waiting)
{
    if (IsServiceMissing(QString(), kDatabaseServiceName)) {
        NotifyUser(NoticeKind::Error, QStringLiteral("尚未安装数据库引擎程序MSDE/SQL SERVER，请先安装！"),
                   QStringLiteral("错误"));
        return false;
    }
    if (!IsServiceRunning(QString(), kDatabaseServiceName))
        StartDatabaseService();
    NoteServerIPOfNetworkMode();
    try {
        ConnectTo(QStringLiteral("master"));
        WorkDB->SetConn(MainConn);
        if (!AttachShippedDatabaseIfMissing(databaseName, waiting))
            return false;
        ConnectTo(databaseName);
        return true;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
        ShowStartupFailure(databaseName);
        return false;
    }
}
