#include "message_box.h"

#include <platform/base/utf8.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex g_mutex;
platform::MessageBoxHandler g_handler;

void AppendWide(std::string& out, LPCWSTR text) {
    for (; text && *text; ++text) platform::AppendUtf8(static_cast<char32_t>(*text), out);
}

// Without a window nobody can press a button: answer with the first one, the default.
int DefaultButton(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

}  // namespace

PLATFORM_API int platform::ShowMessageOnStandardError(LPCWSTR text, LPCWSTR caption, UINT type) {
    std::string line;
    if (caption && *caption) {
        AppendWide(line, caption);
        line += ": ";
    }
    AppendWide(line, text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return DefaultButton(type);
}

PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    platform::MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    // Called outside the lock: a handler may show another box or replace itself.
    if (handler) return handler(owner, text, caption, type);
    return platform::ShowMessageOnStandardError(text, caption, type);
}

namespace platform {

PLATFORM_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_handler, std::move(handler));
}

}  // namespace platform
