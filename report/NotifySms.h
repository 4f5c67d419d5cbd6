#pragma once
#include "report/ReportLayout.h"

#include <QString>

#include <vector>

class DataSet;

// The notice SMS after a saved operation: the print view's SMS text filled
// from the view's row and the company values, handed to the main window
// (message 1324, sent, not posted: it has been sent and logged on return).

// The account option that must be 1 for the view to send a notice; empty
// for a view that never sends one. Letter case is ignored.
QString NotifySmsSwitch(const QString &view);

// "[column]" from the current row of the view, in column order, then
// "[NAME]" of each company value, all ignoring case; others stay.
QString FillSmsText(QString text, DataSet &row, const std::vector<TVarTableItem> &corpValues);

void SendNotifySms(const QString &id, const QString &view);
