#include <corvane/diagnostics/internal/event_log.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <platform/base/utf8.h>

namespace corvane::event_log {
namespace {

std::string_view NameOf(Channel channel) {
    return channel == kLink ? "link" : "peer";
}

unsigned ChannelsOfWord(std::string_view setting, bool* known) {
    std::string word(setting);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *known = true;
    if (word == "1" || word == "all" || word == "on" || word == "yes") return kLink | kPeer;
    if (word == "link") return kLink;
    if (word == "peer" || word == "peers") return kPeer;
    if (word == "0" || word == "off" || word == "no" || word == "none") return 0;
    *known = false;
    return 0;
}

// Read when the library loads, so that no call site asks the environment.
unsigned ChannelsFromEnvironment() {
    const char* setting = std::getenv("CORVANE_LOG");
    if (setting == nullptr) return 0;
    std::string unknown;
    const unsigned channels = ParseChannels(setting, &unknown);
    if (!unknown.empty()) {
        std::fprintf(stderr,
                     "corvane: CORVANE_LOG: unknown word(s) %s (known: link, peer, all, 1, 0)\n",
                     unknown.c_str());
    }
    return channels;
}

std::atomic<unsigned> g_serials[2];

}  // namespace

unsigned g_enabled = ChannelsFromEnvironment();

unsigned ParseChannels(std::string_view setting, std::string* unknown) {
    unsigned channels = 0;
    constexpr std::string_view kSeparators = ", \t";
    for (std::size_t at = 0; at < setting.size();) {
        const std::size_t start = setting.find_first_not_of(kSeparators, at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(setting.find_first_of(kSeparators, start), setting.size());
        const std::string_view word = setting.substr(start, end - start);
        bool known = false;
        channels |= ChannelsOfWord(word, &known);
        if (!known && unknown) {
            if (!unknown->empty()) *unknown += ' ';
            *unknown += '\'' + std::string(word) + '\'';
        }
        at = end;
    }
    return channels;
}

unsigned NextSerial(Channel channel) {
    return g_serials[channel == kLink ? 0 : 1].fetch_add(1, std::memory_order_relaxed) + 1;
}

void Write(Channel channel, unsigned serial, std::string_view text) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string line = Format("corvane %lld.%06ld %.*s#%u: ", static_cast<long long>(now.tv_sec),
                              now.tv_nsec / 1000, static_cast<int>(NameOf(channel).size()),
                              NameOf(channel).data(), serial);
    line.append(text);
    line += '\n';
    // One write for the line; what a full or closed standard error refuses is lost.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t wrote = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string Narrow(std::wstring_view text) {
    return platform::ToUtf8(text);
}

std::uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace corvane::event_log
