/*
 * Sets TZ only when it is unset and the zone file exists, so any zone the environment already
 * chose is left alone.
 */
#include "platform/base/TimeZone.h"

#include <QByteArray>
#include <QFileInfo>

void CacheLocalTimeZone()
{
    static const char zoneFile[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QLatin1String(zoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + zoneFile);
}
