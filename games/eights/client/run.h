#pragma once
// The two ways the program runs: as a bot without a window, and in a window. Each returns the
// program's exit status (options.h's help lists them).
#include "options.h"

namespace eights::client {

int RunBot(const Options& options);
int RunWindow(const Options& options);

// Set by SIGINT and SIGTERM: the client leaves its table and ends.
bool StopAsked();
void CatchStopSignals();

}  // namespace eights::client
