/*
 * Passes each notice of an outcome, in order, to NotifyUser.
 */
#include "report/forms/ReportNotices.h"

void ShowReportOutcome(const ReportOutcome &outcome)
{
    for (const ReportNotice &notice : outcome.Notices)
        NotifyUser(notice.Kind, notice.Text, notice.Caption);
}
