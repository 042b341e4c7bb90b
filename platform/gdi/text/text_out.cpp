#include <platform/gdi/text/internal/font_object.h>
#include <platform/gdi/text/internal/text_paint.h>
#include <platform/gdi/text/text.h>

using namespace platform::gdi;

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    if (!size || count < 0 || (!text && count > 0)) return FALSE;
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const auto font = SelectedFontLocked(*dc);
    if (!font) return FALSE;
    const TextLayout line =
        LayOutLine(*font, std::wstring_view(text ? text : L"", static_cast<std::size_t>(count)));
    size->cx = static_cast<LONG>(line.width);
    size->cy = font->Metrics().height;
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    if (!text && count > 0) return FALSE;
    if (count > static_cast<UINT>(INT32_MAX)) return FALSE;
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const auto font = SelectedFontLocked(*dc);
    TextTarget target;
    const bool clipped = rect && (options & ETO_CLIPPED);
    if (!font || !MakeTextTarget(*dc, clipped ? rect : nullptr, target)) return FALSE;
    if (rect && (options & ETO_OPAQUE)) {
        FillLogical(target, rect->left, rect->top, rect->right, rect->bottom, target.background);
    }
    const TextLayout line = LayOutLine(*font, std::wstring_view(text ? text : L"", count), dx);
    PaintLine(target, *font, line, x, y);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    if (count < 0) return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
