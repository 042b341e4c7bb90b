#include <platform/kernel/internal/latin_letters.h>

#include <cstddef>

namespace platform::detail {
namespace {

constexpr wchar_t kFirst = 0x00C0;
constexpr wchar_t kLast = 0x017F;

// One character per letter from U+00C0 on, sixteen a row: its base letter, '-' for none.
constexpr char kBases[] =
    "AAAAAA-CEEEEIIII"   // U+00C0
    "DNOOOOO-OUUUUY--"   // U+00D0
    "aaaaaa-ceeeeiiii"   // U+00E0
    "dnooooo-ouuuuy-y"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii--JjKk-LlLlLlL"   // U+0130
    "lLlNnNnNn---OoOo"   // U+0140
    "Oo--RrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZz-";  // U+0170

// The same letters' marks: grave, acute, circumflex, tilde, macron, breve, dot above,
// diaeresis (u), ring, double acute (h), caron (v), cedilla (e), ogonek (o); '-' for none.
constexpr char kMarks[] =
    "gactur-egacugacu"   // U+00C0
    "-tgactu--gacua--"   // U+00D0
    "gactur-egacugacu"   // U+00E0
    "-tgactu--gacua-u"   // U+00F0
    "mmbbooaaccddvvvv"   // U+0100
    "--mmbbddoovvccbb"   // U+0110
    "ddeecc--ttmmbboo"   // U+0120
    "d---ccee-aaeevv-"   // U+0130
    "---aaeevv---mmbb"   // U+0140
    "hh--aaeevvaaccee"   // U+0150
    "vveevv--ttmmbbrr"   // U+0160
    "hhooccccuaaddvv-";  // U+0170

static_assert(sizeof kBases == kLast - kFirst + 2 && sizeof kMarks == sizeof kBases);

wchar_t MarkOf(char code) {
    constexpr struct {
        char code;
        wchar_t mark;
    } kCodes[] = {{'g', 0x0300}, {'a', 0x0301}, {'c', 0x0302}, {'t', 0x0303}, {'m', 0x0304},
                  {'b', 0x0306}, {'d', 0x0307}, {'u', 0x0308}, {'r', 0x030A}, {'h', 0x030B},
                  {'v', 0x030C}, {'e', 0x0327}, {'o', 0x0328}};
    for (const auto& entry : kCodes) {
        if (entry.code == code) return entry.mark;
    }
    return 0;
}

}  // namespace

char BaseLetter(wchar_t c) {
    if (c < kFirst || c > kLast) return 0;
    const char base = kBases[c - kFirst];
    return base == '-' ? 0 : base;
}

wchar_t ComposedLetter(wchar_t base, wchar_t mark) {
    if (base < L'A' || base > L'z' || !IsCombiningMark(mark)) return 0;
    for (wchar_t c = kFirst; c <= kLast; ++c) {
        const std::size_t at = static_cast<std::size_t>(c - kFirst);
        if (kBases[at] == static_cast<char>(base) && MarkOf(kMarks[at]) == mark) return c;
    }
    return 0;
}

bool IsCombiningMark(wchar_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

}  // namespace platform::detail
