#pragma once

// How long a test waits on another process (a tool that reads our files
// back, a second copy of the program, a server) before calling it stuck. A
// loaded two-core machine is many times slower than a desk, and a wait that
// ends early costs nothing, so the budget is generous.
inline constexpr int kProcessWaitMs = 300 * 1000;
