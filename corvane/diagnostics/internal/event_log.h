#pragma once
// The log switch and its lines (corvane_diagnostics.h says what a program sees). CORVANE_LOG is
// read once, when the library loads; a call site then tests one flag, and makes what its line
// says only when the channel is on.
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::event_log {

enum Channel : unsigned { kLink = 1, kPeer = 2 };

// The channels a CORVANE_LOG setting turns on. Words it does not know are appended to
// `unknown`, separated by spaces, when given.
unsigned ParseChannels(std::string_view setting, std::string* unknown = nullptr);

// The channels this process logs; set once at load.
extern unsigned g_enabled;

inline bool On(Channel channel) {
    return (g_enabled & channel) != 0;
}

// A number for a new object of `channel`: 1, 2, ... per channel and process.
unsigned NextSerial(Channel channel);

// Writes one line, "corvane <seconds> <link|peer>#<serial>: <text>", to standard error in one
// write, so that lines of several threads do not mix.
void Write(Channel channel, unsigned serial, std::string_view text);

// Logs the text that `describe()` makes, making it only when `channel` is on.
template <typename Describe>
void Log(Channel channel, unsigned serial, Describe&& describe) {
    if (On(channel)) [[unlikely]]
        Write(channel, serial, describe());
}

// printf into a string, for the texts of lines.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A wide text (an address, a name) as UTF-8, for a line.
std::string Narrow(std::wstring_view text);

// The monotonic clock in microseconds, for round trips.
std::uint64_t MonotonicMicroseconds();

}  // namespace corvane::event_log
