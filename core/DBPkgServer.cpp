// The application-server back end of DBPkg.
#include "core/DBPkg.h"

// Each application-server entry point fails at once with a fixed message, so with Conn->Tag zero
// every query, command and save returns false.
bool DBPkg::DBSQL_M(const QString &, QString &errorText)
{
    errorText = QStringLiteral("application server not available");
    return false;
}

bool DBPkg::doSQL_M(const QString &, QString &errorText)
{
    errorText = QStringLiteral("application server not available");
    return false;
}

bool DBPkg::SaveData_M(const QString &, const QString &, QString &errorText)
{
    errorText = QStringLiteral("application server not available");
    return false;
}
