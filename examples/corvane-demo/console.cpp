#include "console.h"

#include <unistd.h>

#include <cstdio>

namespace demo {

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80    ? 0
                          : lead >= 0xF0 ? 3
                          : lead >= 0xE0 ? 2
                          : lead >= 0xC0 ? 1
                                         : -1;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Undecodable bytes stand as U+FFFD, one each, so nothing after them is lost.
        out += ok ? static_cast<wchar_t>(c) : L'\uFFFD';
        i += ok ? 1 + extra : 1;
    }
    return out;
}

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
