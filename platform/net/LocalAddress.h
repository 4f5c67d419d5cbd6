#pragma once
#include <QString>

// The first IPv4 address of an interface that is up and not a loopback, as
// dotted text; empty when the machine has none.
QString FirstLocalIPv4Address();
