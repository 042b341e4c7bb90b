// SIGINT and SIGTERM ask the client to leave its table and end (run.h).
#include <csignal>

#include "run.h"

namespace eights::client {
namespace {

volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) {
    gStop = 1;
}

}  // namespace

bool StopAsked() {
    return gStop != 0;
}

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

}  // namespace eights::client
