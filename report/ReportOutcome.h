#pragma once
#include "platform/base/UserNotice.h"

#include <QString>

#include <vector>

// A message an operation of the report engine leaves for the operator.
struct ReportNotice {
    NoticeKind Kind = NoticeKind::Information;
    QString Text;
    QString Caption;

    bool operator==(const ReportNotice &) const = default;
};

// What an operation of the report engine came to: whether it did its work,
// and its messages in the order they arose. The engine shows no box itself:
// the form or control that ran the operation shows them
// (ShowReportOutcome in report/forms/ReportNotices.h).
struct [[nodiscard]] ReportOutcome {
    bool Done = true;
    std::vector<ReportNotice> Notices;

    static ReportOutcome Failed(NoticeKind kind, const QString &text, const QString &caption)
    {
        ReportOutcome outcome{false, {}};
        outcome.Tell(kind, text, caption);
        return outcome;
    }
    void Tell(NoticeKind kind, const QString &text, const QString &caption)
    {
        Notices.push_back({kind, text, caption});
    }
    // A later step of the same operation: its messages follow, its failure
    // is the operation's.
    void Add(const ReportOutcome &later)
    {
        Done = Done && later.Done;
        Notices.insert(Notices.end(), later.Notices.begin(), later.Notices.end());
    }
};
