#pragma once
#include "platform/base/Pkg.h"

#include <QString>

// The process-wide packages: arguments and results between forms,
// configuration and login values, and the account options.
extern Pkg Param;
extern Pkg AppInfo;
extern Pkg AccOpt;

// The text of the last failed data call.
extern QString LastErrMsg;
