#pragma once
// Running a server as a program, as refserver and the table server do: stop signals taken
// through a descriptor, the loop on a thread of its own, command lines read from standard input
// and answered on standard output.
#include "log_writer.h"
#include "server.h"

namespace refserver {

// Blocks SIGINT and SIGTERM for this thread and every thread started after it, ignores
// SIGPIPE, and returns a descriptor that reports the two. Call it first in main.
int TakeStopSignals();

// Runs the started `server` on a thread of its own and answers the command lines of standard
// input (unless `readCommands` is false) on `output`, until "quit", the end of standard input,
// or a stop signal on `signalFd`; returns with the server stopped.
void RunUntilStopped(Server& server, int signalFd, bool readCommands, LogWriter& output);

}  // namespace refserver
