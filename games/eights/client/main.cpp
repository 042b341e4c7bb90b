// eights: the game client of Eights, in a window or as a bot (eights --help).
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

int main(int argc, char** argv) {
    using namespace eights::client;
    const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "eights: %s\n", parsed.error.c_str());
        return 2;
    }
    CatchStopSignals();
    return parsed.options->bot ? RunBot(*parsed.options) : RunWindow(*parsed.options);
}
