#pragma once
#include "platform/base/CheckPace.h"

// Fails checks of the subject by the peer until the failed answers still
// waiting refuse its next check (the session's whatever it names, the
// address's of that subject) for at least a second.
void FailUntilRefusing(const QString &peer, CheckPace::PeerKind kind, const QString &subject);

// While it lasts, the calling thread's password checks count for a
// workstation of their own whose earlier failed checks are still being
// answered, past the bound: its next checks are refused unchecked for at
// least a second, whatever they name. Other workstations are not touched.
class RefusingPace {
public:
    RefusingPace();

private:
    QString peer_;
    CheckPace::PeerScope scope_;
};
