#pragma once
// The client's event lines on standard output: "what key=value ...", one line each, written
// and flushed at once, so that a script or test reading the pipe sees every event as it
// happens (docs: eights --help lists them).
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace eights::client {

class EventLog {
public:
    // `tag`, when given, is written after each line's first word ("bot=3"), so that the lines
    // of several clients of one process can be told apart.
    explicit EventLog(std::FILE* out = stdout, std::string tag = {})
        : out_(out), tag_(std::move(tag)) {}

    // Writes "what fields" (fields may be empty).
    void Line(std::string_view what, std::string_view fields = {}) const;

private:
    std::FILE* out_;
    std::string tag_;
};

// Text for a value: UTF-8 with spaces, control characters, '%' and '=' written %XX.
std::string EscapedText(std::wstring_view text);

}  // namespace eights::client
