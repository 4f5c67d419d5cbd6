#include "platform/net/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

bool IsUsableIPv4(const ifaddrs &entry)
{
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_INET)
        return false;
    if (!(entry.ifa_flags & IFF_UP) || (entry.ifa_flags & IFF_LOOPBACK))
        return false;
    const auto *address = reinterpret_cast<const sockaddr_in *>(entry.ifa_addr);
    // Debian maps the host name to 127.0.1.1; no 127.x address is reachable from outside.
    return (ntohl(address->sin_addr.s_addr) >> 24) != 127;
}

}

QString FirstLocalIPv4Address()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QString result;
    // Stops at the first address converted; a failed conversion moves on to the next entry.
    for (const ifaddrs *entry = list; entry && result.isEmpty(); entry = entry->ifa_next) {
        if (!IsUsableIPv4(*entry))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            result = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return result;
}
