#pragma once

// Makes the C library read the local time zone once. With TZ unset, glibc
// checks /etc/localtime again on every local-time conversion (a system call
// for each date value a query reads); with TZ=":/etc/localtime" it keeps the
// zone it loaded. The price: a change of the system time zone is seen only
// after the program restarts. Does nothing when TZ is set or the file is
// missing. Call first thing in main(), before any thread starts.
void CacheLocalTimeZone();
