#pragma once
#include "report/ReportOutcome.h"

// Shows the messages of a report operation, one box each, in their order.
void ShowReportOutcome(const ReportOutcome &outcome);
