/*
 * Connect always throws ConnectionError, so no ServerLink is ever created.
 */
#include "core/ServerLink.h"

#include "core/DBConnection.h"

std::unique_ptr<ServerLink> ServerLink::Connect(const DBConnection &)
{
    throw ConnectionError(QStringLiteral("application server not available"));
}
