/*
 * Defines the process-wide packages and the last-error text declared in Globals.h.
 */
#include "core/Globals.h"

Pkg Param;
Pkg AppInfo;
Pkg AccOpt;
QString LastErrMsg;
