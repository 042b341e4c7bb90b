#include <platform/base/wformat.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string_view>

#include <platform/base/utf16.h>
#include <platform/base/utf8.h>

namespace platform {
namespace {

enum class Size { Default, Short, Char, Long, LongLong, SizeT };

struct Field {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
};

std::wstring Utf8ToWide(const char* s, int precision) {
    std::wstring out = FromUtf8(s);
    if (precision >= 0 && out.size() > static_cast<std::size_t>(precision)) out.resize(precision);
    return out;
}

void Pad(std::wstring& out, const Field& field, std::wstring_view body,
         std::wstring_view prefix = {}, bool numeric = false) {
    std::size_t len = prefix.size() + body.size();
    std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : 0;
    std::size_t fill = width > len ? width - len : 0;
    if (field.left) {
        out.append(prefix).append(body).append(fill, L' ');
    } else if (field.zero && numeric) {
        out.append(prefix).append(fill, L'0').append(body);
    } else {
        out.append(fill, L' ').append(prefix).append(body);
    }
}

void FormatInteger(std::wstring& out, Field field, wchar_t conv, std::uint64_t magnitude,
                   bool negative) {
    unsigned base = conv == L'o' ? 8 : (conv == L'x' || conv == L'X' || conv == L'p') ? 16 : 10;
    const wchar_t* digits = conv == L'X' ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring body;
    for (std::uint64_t v = magnitude; v != 0; v /= base)
        body.insert(body.begin(), digits[v % base]);
    if (field.precision >= 0) {
        field.zero = false;
        if (body.size() < static_cast<std::size_t>(field.precision))
            body.insert(0, field.precision - body.size(), L'0');
    } else if (body.empty()) {
        body = L"0";
    }
    std::wstring prefix;
    if (negative)
        prefix = L"-";
    else if ((conv == L'd' || conv == L'i') && field.plus)
        prefix = L"+";
    else if ((conv == L'd' || conv == L'i') && field.space)
        prefix = L" ";
    if (field.alt && magnitude != 0) {
        if (conv == L'x') prefix += L"0x";
        if (conv == L'X') prefix += L"0X";
        if (conv == L'o' && body[0] != L'0') body.insert(0, 1, L'0');
    }
    Pad(out, field, body, prefix, true);
}

void FormatFloat(std::wstring& out, const Field& field, wchar_t conv, double value) {
    // Floating point is rare here; the C library's narrow printf has the right rules for it.
    char fmt[32];
    int n = 0;
    fmt[n++] = '%';
    if (field.left) fmt[n++] = '-';
    if (field.plus) fmt[n++] = '+';
    if (field.space) fmt[n++] = ' ';
    if (field.alt) fmt[n++] = '#';
    if (field.zero) fmt[n++] = '0';
    fmt[n++] = '*';
    fmt[n++] = '.';
    fmt[n++] = '*';
    fmt[n++] = static_cast<char>(conv);
    fmt[n] = '\0';
    char buf[512];
    int width = field.width < 0 ? 0 : field.width > 256 ? 256 : field.width;
    int precision = field.precision < 0 ? 6 : field.precision > 100 ? 100 : field.precision;
    int len = std::snprintf(buf, sizeof buf, fmt, width, precision, value);
    if (len < 0) return;
    for (int i = 0; i < len && i < static_cast<int>(sizeof buf) - 1; ++i)
        out.push_back(static_cast<wchar_t>(buf[i]));
}

std::int64_t SignedArg(Size size, std::va_list& args) {
    switch (size) {
        case Size::Char:
            return static_cast<signed char>(va_arg(args, int));
        case Size::Short:
            return static_cast<short>(va_arg(args, int));
        case Size::LongLong:
            return va_arg(args, long long);
        case Size::SizeT:
            return va_arg(args, std::intptr_t);
        default:
            return va_arg(args, int);  // int and the 32-bit LONG
    }
}

std::uint64_t UnsignedArg(Size size, std::va_list& args) {
    switch (size) {
        case Size::Char:
            return static_cast<unsigned char>(va_arg(args, unsigned));
        case Size::Short:
            return static_cast<unsigned short>(va_arg(args, unsigned));
        case Size::LongLong:
            return va_arg(args, unsigned long long);
        case Size::SizeT:
            return va_arg(args, std::size_t);
        default:
            return va_arg(args, unsigned);
    }
}

}  // namespace

std::wstring FormatWideV(const wchar_t* format, std::va_list argsIn) {
    std::wstring out;
    if (format == nullptr) return out;
    std::va_list args;
    va_copy(args, argsIn);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out.push_back(*p);
            continue;
        }
        const wchar_t* start = p++;
        Field field;
        for (;; ++p) {
            if (*p == L'-')
                field.left = true;
            else if (*p == L'+')
                field.plus = true;
            else if (*p == L' ')
                field.space = true;
            else if (*p == L'#')
                field.alt = true;
            else if (*p == L'0')
                field.zero = true;
            else
                break;
        }
        if (*p == L'*') {
            field.width = va_arg(args, int);
            if (field.width < 0) {
                field.left = true;
                field.width = -field.width;
            }
            ++p;
        } else {
            for (; *p >= L'0' && *p <= L'9'; ++p)
                field.width = (field.width < 0 ? 0 : field.width) * 10 + (*p - L'0');
        }
        if (*p == L'.') {
            ++p;
            field.precision = 0;
            if (*p == L'*') {
                field.precision = va_arg(args, int);
                ++p;
            } else {
                for (; *p >= L'0' && *p <= L'9'; ++p)
                    field.precision = field.precision * 10 + (*p - L'0');
            }
        }
        if (*p == L'h') {
            field.size = p[1] == L'h' ? (++p, Size::Char) : Size::Short;
            ++p;
        } else if (*p == L'l') {
            field.size = p[1] == L'l' ? (++p, Size::LongLong) : Size::Long;
            ++p;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            field.size = Size::LongLong;
            p += 3;
        } else if (*p == L'z' || *p == L'I') {
            field.size = Size::SizeT;
            ++p;
        } else if (*p == L'w') {
            field.size = Size::Long;
            ++p;
        }
        wchar_t conv = *p;
        switch (conv) {
            case L'%':
                out.push_back(L'%');
                break;
            case L'd':
            case L'i': {
                std::int64_t v = SignedArg(field.size, args);
                std::uint64_t mag =
                    v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                FormatInteger(out, field, conv, mag, v < 0);
                break;
            }
            case L'u':
            case L'o':
            case L'x':
            case L'X':
                FormatInteger(out, field, conv, UnsignedArg(field.size, args), false);
                break;
            case L'p': {
                field.alt = false;
                field.precision = static_cast<int>(sizeof(void*) * 2);
                FormatInteger(out, field, L'X',
                              reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), false);
                break;
            }
            case L'c':
            case L'C': {
                bool narrow =
                    field.size == Size::Short || (conv == L'C' && field.size != Size::Long);
                int v = va_arg(args, int);
                wchar_t c = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(v))
                                   : static_cast<wchar_t>(v);
                Pad(out, field, std::wstring_view(&c, 1));
                break;
            }
            case L's':
            case L'S': {
                bool narrow =
                    field.size == Size::Short || (conv == L'S' && field.size != Size::Long);
                std::wstring text;
                if (narrow) {
                    const char* s = va_arg(args, const char*);
                    text = s ? Utf8ToWide(s, field.precision) : L"(null)";
                } else {
                    const wchar_t* s = va_arg(args, const wchar_t*);
                    if (s == nullptr) s = L"(null)";
                    std::size_t n = 0;
                    while (s[n] &&
                           (field.precision < 0 || n < static_cast<std::size_t>(field.precision)))
                        ++n;
                    text.assign(s, n);
                }
                if (field.precision >= 0 && text.size() > static_cast<std::size_t>(field.precision))
                    text.resize(field.precision);
                Pad(out, field, text);
                break;
            }
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
                FormatFloat(out, field, conv, va_arg(args, double));
                break;
            case L'\0':
                out.append(start, p);
                --p;  // let the loop see the end
                break;
            default:
                out.append(start, p + 1);
                break;
        }
    }
    va_end(args);
    return out;
}

std::wstring FormatWide(const wchar_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::wstring out = FormatWideV(format, args);
    va_end(args);
    return out;
}

int FormatWideToBuffer(wchar_t* buffer, std::size_t count, const wchar_t* format,
                       std::va_list args) {
    std::wstring text = FormatWideV(format, args);
    if (count == 0 || buffer == nullptr) return -1;
    return CopyTruncated(buffer, count, text) ? static_cast<int>(text.size()) : -1;
}

}  // namespace platform
