#include <platform/gdi/text/internal/font_object.h>
#include <platform/gdi/text/internal/text_paint.h>
#include <platform/gdi/text/text.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

// One line as it is drawn: prefixes resolved, and the index of the character to underline.
struct Line {
    std::wstring text;
    long long underlined = -1;
};

bool IsBreak(wchar_t c) {
    return c == L'\n' || c == L'\r';
}

std::vector<Line> SplitLines(std::wstring_view text, UINT format) {
    const bool prefixes = !(format & DT_NOPREFIX);
    const bool single = format & DT_SINGLELINE;
    std::vector<Line> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (IsBreak(c)) {
            if (single) {
                c = L' ';  // one line whatever the text holds
            } else {
                if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
                lines.emplace_back();
                continue;
            }
        }
        if (prefixes && c == L'&') {
            if (i + 1 >= text.size()) break;  // a trailing "&" marks nothing
            if (text[i + 1] != L'&') {
                // The marked character is underlined unless it ends the line.
                if (!IsBreak(text[i + 1]) && !(format & DT_HIDEPREFIX)) {
                    lines.back().underlined = static_cast<long long>(lines.back().text.size());
                }
                continue;
            }
            ++i;  // "&&" is one "&"
        }
        lines.back().text += c;
    }
    return lines;
}

// Rounds down, also for negative values, so that centring does not depend on the sign.
long long HalfDown(long long v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!text || !rect || count < -1) return 0;
    const std::size_t length = count == -1 ? std::wcslen(text) : static_cast<std::size_t>(count);
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return 0;
    const auto font = SelectedFontLocked(*dc);
    if (!font) return 0;
    const FontMetrics& m = font->Metrics();
    const long long lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const std::vector<Line> lines = SplitLines(std::wstring_view(text, length), format);
    const long long textHeight = lineHeight * static_cast<long long>(lines.size());

    if (format & DT_CALCRECT) {
        long long widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, LayOutLine(*font, line.text).width);
        rect->right = static_cast<LONG>(std::min<long long>(rect->left + widest, INT32_MAX));
        rect->bottom = static_cast<LONG>(std::min<long long>(rect->top + textHeight, INT32_MAX));
        return static_cast<int>(textHeight);
    }

    long long y = rect->top;
    const bool single = format & DT_SINGLELINE;
    if (single && (format & DT_BOTTOM)) {
        y = rect->bottom - textHeight;
    } else if (single && (format & DT_VCENTER)) {
        y = rect->top + HalfDown(static_cast<long long>(rect->bottom) - rect->top - textHeight);
    }
    if (length > 0) {
        TextTarget target;
        if (!MakeTextTarget(*dc, (format & DT_NOCLIP) ? nullptr : rect, target)) return 0;
        long long lineTop = y;
        for (const Line& line : lines) {
            const TextLayout laid = LayOutLine(*font, line.text);
            long long x = rect->left;
            if (format & DT_CENTER) {
                x += HalfDown(static_cast<long long>(rect->right) - rect->left - laid.width);
            } else if (format & DT_RIGHT) {
                x = rect->right - laid.width;
            }
            PaintLine(target, *font, laid, x, lineTop, line.underlined);
            lineTop += lineHeight;
        }
    }
    const bool fromTop = single && (format & (DT_VCENTER | DT_BOTTOM));
    return static_cast<int>(fromTop ? y + textHeight - rect->top : textHeight);
}
