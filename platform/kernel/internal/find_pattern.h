#pragma once
// Internal: the wildcard rule of the find-file calls (platform/kernel/find.h). Not installed;
// only the kernel's sources use it.
#include <string_view>
#include <vector>

namespace platform::detail {

// A name pattern of the find-file calls, read as the original reads it: "*" and "*.*" match
// every name; "*" any run of characters; "?" one character, or none where the name ends or has
// a "." (so "a??" matches "a", "ab" and "abc"); a "." before "*" or "?", or at the end, a "."
// or the end of the name (so "a.*" and "a." match "a"); a final "*." any name without a "."
// in it. Dots and spaces that end the pattern read as one "." when there is a dot among them,
// else as nothing ("*. " is "*.", "*a " is "*a"). Letters match without regard to case (the
// rule of platform/kernel/internal/name_case.h).
class FindPattern {
public:
    explicit FindPattern(std::wstring_view pattern);
    bool Matches(std::wstring_view name) const;

private:
    enum class Kind { kChar, kStar, kDosStar, kDosQuestion, kDosDot };
    struct Token {
        Kind kind;
        wchar_t c;
    };
    bool MatchFrom(std::size_t token, std::size_t at, std::wstring_view name,
                   std::vector<signed char>& memo) const;

    bool everything_ = false;
    std::vector<Token> tokens_;
};

// Whether the name holds "*" or "?".
bool HasWildcards(std::wstring_view name);

}  // namespace platform::detail
