#pragma once
// What every step of the demo is given.
#include <string>

#include "console.h"
#include "demo_server.h"
#include "options.h"

namespace demo {

struct DemoContext {
    const Options& options;
    Console& console;
    const DemoServer& server;
    std::string workFolder;
};

}  // namespace demo
