#pragma once
#include <QString>

// Appends "[date time] text" to a file of the program folder; a blank text
// writes nothing.
void AppendLog(const QString &fileName, const QString &text);

// Appends "date<TAB>time<TAB>text" to a file of the program folder (the
// data-error lines of ErrorLog.txt); a blank text writes nothing.
void AppendDataLog(const QString &fileName, const QString &text);

// ErrorLog.txt of the program folder, in the two line forms above. Every
// error the program keeps goes through these two.
void LogError(const QString &text);
void LogDataError(const QString &text);
// Where those two write, for a message that sends the operator there.
QString ErrorLogPath();
