#pragma once
#include <QString>
#include <QStringList>

// LibreOffice reads back what the program writes. CTest runs these tests one at
// a time (their names hold "LibreOffice") on a profile it warms once per run;
// the wait fits a loaded two-core machine, not a fast one.
bool LibreOfficeInstalled();

// Runs `soffice --headless` with the arguments; the error text, empty when it
// ran to its end.
QString RunLibreOffice(const QStringList &arguments);
