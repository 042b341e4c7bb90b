#include "backoff.h"

#include <algorithm>

namespace eights::client {

int Backoff::Next() {
    const int base = std::min(kMostMs, kFirstMs << std::min(tries_, 8));
    ++tries_;
    const int spread = base / 5;
    const int offset = static_cast<int>(random_() % (2 * spread + 1)) - spread;
    return base + offset;
}

}  // namespace eights::client
