/*
 * Opens the table window and runs it to its exit status, or reports why it could not open.
 */
#include "run.h"
#include "table_window.h"

#include <cstdio>

namespace eights::client {

int RunWindow(const Options& options) {
    EventLog log;
    TableWindow window(options, log);
    std::string error;
    if (!window.Open(&error)) {
        std::fprintf(stderr, "eights: %s\n", error.c_str());
        return 2;
    }
    return window.Run();
}

}  // namespace eights::client
