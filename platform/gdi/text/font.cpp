#include <platform/gdi/objects/object.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/internal/font_object.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

using namespace platform::gdi;

namespace {

LOGFONTW MakeLogFont(LONG height, LONG weight, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face) {
        const std::size_t n = std::min<std::size_t>(std::wcslen(face), LF_FACESIZE - 1);
        std::wmemcpy(lf.lfFaceName, face, n);
    }
    return lf;
}

HFONT AddFont(const LOGFONTW& font) {
    LOGFONTW copy = font;
    copy.lfFaceName[LF_FACESIZE - 1] = 0;  // a name that fills the field is cut, not overrun
    std::lock_guard lock(GdiLock());
    return static_cast<HFONT>(AddObject(std::make_unique<FontObject>(copy)));
}

}  // namespace

namespace platform::gdi {

int FontObject::Describe(int size, void* buffer) const {
    if (!buffer) return sizeof(LOGFONTW);
    const int n = std::min<int>(size, sizeof(LOGFONTW));
    std::memcpy(buffer, &logfont, static_cast<std::size_t>(n));
    return n;
}

std::unique_ptr<GdiObject> MakeStockFont(int index) {
    LOGFONTW lf;
    switch (index) {
        // 8 points at 96 dots per inch.
        case DEFAULT_GUI_FONT:
            lf = MakeLogFont(-11, FW_NORMAL, L"MS Sans Serif");
            break;
        case ANSI_VAR_FONT:
            lf = MakeLogFont(12, FW_NORMAL, L"MS Sans Serif");
            break;
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            lf = MakeLogFont(16, FW_BOLD, L"System");
            break;
        case ANSI_FIXED_FONT:
        case OEM_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            lf = MakeLogFont(12, FW_NORMAL, L"Courier");
            lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            break;
        default:
            return nullptr;
    }
    auto font = std::make_unique<FontObject>(lf);
    font->stock = true;
    return font;
}

FontObject* SelectedFontObjectLocked(const DcObject& dc) {
    GdiObject* o = FindObject(dc.font, OBJ_FONT);
    if (!o) o = FindObject(StockObjectLocked(DEFAULT_GUI_FONT), OBJ_FONT);
    return dynamic_cast<FontObject*>(o);
}

std::shared_ptr<RealizedFont> SelectedFontLocked(const DcObject& dc) {
    FontObject* font = SelectedFontObjectLocked(dc);
    if (!font) return nullptr;
    if (!font->realized) font->realized = RealizeFont(font->logfont);
    return font->realized;
}

}  // namespace platform::gdi

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf = MakeLogFont(height, weight, faceName);
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    return AddFont(lf);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    return font ? AddFont(*font) : nullptr;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    if (!tm) return FALSE;
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const auto realized = SelectedFontLocked(*dc);
    if (!realized) return FALSE;
    const FontObject* font = SelectedFontObjectLocked(*dc);
    const FontMetrics& m = realized->Metrics();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = L' ';
    tm->tmLastChar = static_cast<WCHAR>(0xFFFF);
    tm->tmDefaultChar = L'?';
    tm->tmBreakChar = L' ';
    tm->tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE;
    tm->tmCharSet = realized->CharSet();
    if (font) {
        tm->tmWeight = font->logfont.lfWeight <= 0 ? FW_NORMAL : font->logfont.lfWeight;
        tm->tmItalic = font->logfont.lfItalic;
        tm->tmUnderlined = font->logfont.lfUnderline;
        tm->tmStruckOut = font->logfont.lfStrikeOut;
    }
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR faceName) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc) return 0;
    const FontObject* font = SelectedFontObjectLocked(*dc);
    if (!font) return 0;
    const WCHAR* face = font->logfont.lfFaceName;
    const int length = static_cast<int>(std::wcslen(face));
    if (!faceName) return length + 1;
    if (count <= 0) return 0;
    const int n = std::min(length, count - 1);
    std::wmemcpy(faceName, face, static_cast<std::size_t>(n));
    faceName[n] = 0;
    return n;
}
