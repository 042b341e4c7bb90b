#include "console.h"

#include <unistd.h>

#include <cstdio>

namespace demo {

void Console::Step(std::string_view title) {
    FlushServerLines();
    EndProgress();
    Write("\n[" + std::to_string(++m_stepNumber) + "] " + std::string(title) + "\n");
}

void Console::Line(std::string_view text) {
    FlushServerLines();
    EndProgress();
    Write("    " + std::string(text) + "\n");
}

void Console::Line(std::wstring_view text) {
    Line(ToUtf8(text));
}

void Console::Progress(std::string_view label, int done, int total) {
    FlushServerLines();
    const std::string text =
        std::string(label) + ": " + std::to_string(done) + "/" + std::to_string(total);
    if (isatty(STDOUT_FILENO)) {
        Write("\r    " + text + "\x1b[K");
        m_progressShown = true;
        if (done == total) EndProgress();
        return;
    }
    const int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth != m_lastProgressTenth) {
        m_lastProgressTenth = tenth;
        Write("    " + text + "\n");
    }
}

void Console::AddServerLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverLines.push_back(line);
}

void Console::FlushServerLines() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.swap(m_serverLines);
    }
    if (lines.empty()) return;
    EndProgress();
    for (const std::string& line : lines) Write("      server| " + line + "\n");
}

void Console::Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void Console::EndProgress() {
    if (m_progressShown) Write("\n");
    m_progressShown = false;
    m_lastProgressTenth = -1;
}

}  // namespace demo
