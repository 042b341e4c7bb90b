#pragma once
// A fixed sample of mixed Latin and CJK text in the faces and sizes the dialogs use and in a few
// others, described line by line: the font's cell and ascent, the text's width and a hash of its
// pixels. Two font set-ups that draw text alike describe it alike. Shared by the tests and by
// text_sample_dump, which prints the description from a process of its own.
#include <platform/gdi/gdi.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace text_test {

inline std::string DescribeSample() {
    struct Case {
        const char* label;
        const wchar_t* face;
        int height;
        int quality;
    };
    static const Case cases[] = {
        {"message font", L"宋体", 12, DEFAULT_QUALITY},
        {"dialog font", L"MS Sans Serif", -11, DEFAULT_QUALITY},
        {"dialog font, cell 12", L"MS Sans Serif", 12, DEFAULT_QUALITY},
        {"SimSun -16", L"SimSun", -16, DEFAULT_QUALITY},
        {"Song outlines", L"宋体", 20, DEFAULT_QUALITY},
        {"unknown face", L"Tahoma", -11, DEFAULT_QUALITY},
        {"default face", L"", 0, DEFAULT_QUALITY},
        {"grey", L"MS Sans Serif", -18, ANTIALIASED_QUALITY},
    };
    const wchar_t* text = L"确  定 取  消 Ag 玩家王小明 OK：1,2。";
    const int length = static_cast<int>(std::wcslen(text));
    constexpr int kWidth = 640, kHeight = 32;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);

    std::string out;
    for (const Case& c : cases) {
        std::memset(bits, 0xFF, sizeof(std::uint32_t) * kWidth * kHeight);
        HFONT font = CreateFontW(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                 static_cast<DWORD>(c.quality), 0, c.face);
        HGDIOBJ oldFont = SelectObject(dc, font);
        out += c.label;
        TEXTMETRICW tm{};
        SIZE extent{};
        if (!GetTextMetricsW(dc, &tm) || !GetTextExtentPoint32W(dc, text, length, &extent) ||
            !TextOutW(dc, 2, 2, text, length)) {
            out += ": no text\n";
        } else {
            std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixels
            const auto* p = static_cast<const unsigned char*>(bits);
            for (std::size_t i = 0; i < sizeof(std::uint32_t) * kWidth * kHeight; ++i) {
                hash = (hash ^ p[i]) * 1099511628211ull;
            }
            out += ": cell " + std::to_string(tm.tmHeight) + ", ascent " +
                   std::to_string(tm.tmAscent) + ", width " + std::to_string(extent.cx) +
                   ", pixels " + std::to_string(hash) + "\n";
        }
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return out;
}

}  // namespace text_test
