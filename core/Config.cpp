/*
 * Reads or writes one string value in an INI file found under the program folder; each call opens
 * its own IniFile, so nothing is kept between calls.
 */
#include "core/Config.h"

#include "platform/base/IniFile.h"
#include "platform/base/ProgramFolder.h"

QString ReadIniString(const QString &fileName, const QString &section, const QString &ident,
                      const QString &defaultValue)
{
    return IniFile(ProgramPath(fileName)).ReadString(section, ident, defaultValue);
}

bool WriteIniString(const QString &fileName, const QString &section, const QString &ident,
                    const QString &value)
{
    return IniFile(ProgramPath(fileName)).WriteString(section, ident, value);
}
