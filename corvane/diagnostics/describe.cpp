// The English descriptions, from the one table of codes and reasons.
#include <corvane/diagnostics/corvane_diagnostics.h>

#include <corvane/diagnostics/internal/status_vocabulary.h>

namespace diagnostics = corvane::diagnostics;

// The tables' texts are literals, so their data are terminated.
extern "C" CORVANE_API const wchar_t* CorvaneDescribeStatus(int code) {
    for (const auto& row : diagnostics::kStatusCodes)
        if (row.code == code) return row.meaning.data();
    return diagnostics::kUnknownStatus.data();
}

extern "C" CORVANE_API const wchar_t* CorvaneDescribeConnectError(DWORD reason) {
    for (const auto& row : diagnostics::kConnectErrors)
        if (row.reason == reason) return row.meaning.data();
    return diagnostics::kUnknownConnectError.data();
}
