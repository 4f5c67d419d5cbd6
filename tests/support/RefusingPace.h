#pragma once
#include "platform/base/CheckPace.h"

// While it lasts, the calling thread's password checks count for a
// workstation of their own whose earlier failed checks are still being
// answered, past the bound: its next checks are refused unchecked for at
// least a second, whatever they name. Other workstations are not touched.
class RefusingPace {
public:
    RefusingPace();

private:
    CheckPace::PeerScope scope_;
};
