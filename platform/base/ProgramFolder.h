#pragma once
#include <QString>

// The folder that holds Config.ini, ErrorLog.txt, Data, Backup, Temp and the
// other files the program keeps beside itself: TESSVIK_HOME when set,
// otherwise the folder of the program file.
QString ProgramFolder();

// A file or folder name relative to the program folder, as an absolute path.
QString ProgramPath(const QString &relativeName);
