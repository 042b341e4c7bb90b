#pragma once
// The demo's terminal: numbered step headings, indented lines, progress for long steps, and the
// reference server's event lines, which arrive on the server's thread and are printed by the
// main thread before its next line so that the two never interleave mid-line. Wide text is
// written as UTF-8 whatever the process locale.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <platform/base/utf8.h>

namespace demo {

using platform::FromUtf8;
using platform::ToUtf8;

class Console {
public:
    void Step(std::string_view title);
    void Line(std::string_view text);
    void Line(std::wstring_view text);
    // "label: done/total"; redrawn in place on a terminal, every tenth of the way otherwise.
    void Progress(std::string_view label, int done, int total);
    // Thread-safe: queued for the next line the main thread prints.
    void AddServerLine(const std::string& line);
    // Prints what the server reported so far.
    void FlushServerLines();

private:
    void Write(std::string_view text);
    void EndProgress();

    std::mutex m_mutex;
    std::vector<std::string> m_serverLines;
    int m_stepNumber = 0;
    bool m_progressShown = false;  // a progress line without its newline is on the terminal
    int m_lastProgressTenth = -1;
};

}  // namespace demo
