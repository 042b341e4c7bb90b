#include "run.h"
namespace eights::client {
int RunWindow(const Options&) {
    return 2;
}
}  // namespace eights::client
