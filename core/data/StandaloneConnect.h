#pragma once
#include <QString>

#include <functional>

// The database "service" of standalone mode. The engine runs inside the
// program, so there is no Windows service to query or start: the service is
// the engine of this computer ("MSSQLSERVER"), it counts as running when the
// Data folder of the program folder is usable, and starting it makes that
// folder. Other computers and other services cannot be opened (state 0).

inline constexpr int SERVICE_STOPPED = 1;
inline constexpr int SERVICE_RUNNING = 4;

// The engine's service name and the database of the shop.
extern const QString kDatabaseServiceName;
extern const QString kDatabaseName;
// The sa password used when Config.ini [DBLogin] Password is missing.
extern const QString kDefaultDBPassword;

int GetServiceState(const QString &machineName, const QString &serviceName);
bool IsServiceMissing(const QString &machineName, const QString &serviceName);
bool IsServiceRunning(const QString &machineName, const QString &serviceName);
// Makes the Data folder of the program folder; false when it cannot be made.
bool StartDatabaseService();

// Connects MainConn directly to the engine of the program folder, whatever
// AppInfo ServerIP says: to "master" first, attaches the shipped database
// file Data/<database>.mdf when the database is not attached yet, then to
// the database. Every failure is written to ErrorLog.txt and shown with its
// cause (a Data folder or file that cannot be written, a damaged or missing
// file). True when connected to the database. While the start waits on long
// work (the first attach checks the whole file), waiting gets the text to
// show, and an empty text once the work is done.
using WaitingNotice = std::function<void(const QString &text)>;
bool ConnectStandalone(const QString &databaseName, const WaitingNotice &waiting = {});
