#include <platform/kernel/internal/find_pattern.h>

#include <platform/kernel/internal/name_case.h>

namespace platform::detail {

bool HasWildcards(std::wstring_view name) {
    return name.find_first_of(L"*?") != std::wstring_view::npos;
}

namespace {

// A pattern ends in no dot or space: a run of them that ends it reads as one "." when it holds
// a dot ("*. " and "* ." as "*."), and as nothing when it does not ("*a " as "*a").
std::wstring_view TrimmedPattern(std::wstring_view pattern, std::wstring& buffer) {
    std::size_t end = pattern.size();
    bool dot = false;
    while (end > 0 && (pattern[end - 1] == L'.' || pattern[end - 1] == L' '))
        dot |= pattern[--end] == L'.';
    if (end == pattern.size()) return pattern;
    buffer.assign(pattern.substr(0, end));
    if (dot) buffer.push_back(L'.');
    return buffer;
}

}  // namespace

FindPattern::FindPattern(std::wstring_view given) {
    std::wstring trimmed;
    const std::wstring_view pattern = TrimmedPattern(given, trimmed);
    everything_ = pattern == L"*" || pattern == L"*.*";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        const bool last = i + 1 == pattern.size();
        if (c == L'*') {
            tokens_.push_back({Kind::kStar, 0});
        } else if (c == L'?') {
            tokens_.push_back({Kind::kDosQuestion, 0});
        } else if (c == L'.' && last && !tokens_.empty() && tokens_.back().kind == Kind::kStar) {
            tokens_.back().kind = Kind::kDosStar;  // a final "*.": names without a "."
        } else if (c == L'.' && (last || pattern[i + 1] == L'*' || pattern[i + 1] == L'?')) {
            tokens_.push_back({Kind::kDosDot, 0});
        } else {
            tokens_.push_back({Kind::kChar, FoldNameCase(c)});
        }
    }
}

bool FindPattern::Matches(std::wstring_view name) const {
    if (everything_) return true;
    // One answer per (token, position): the stars cannot make the search exponential.
    std::vector<signed char> memo((tokens_.size() + 1) * (name.size() + 1), -1);
    return MatchFrom(0, 0, name, memo);
}

bool FindPattern::MatchFrom(std::size_t token, std::size_t at, std::wstring_view name,
                            std::vector<signed char>& memo) const {
    if (token == tokens_.size()) return at == name.size();
    signed char& known = memo[token * (name.size() + 1) + at];
    if (known >= 0) return known != 0;
    bool result = false;
    const Token& t = tokens_[token];
    const bool atEnd = at == name.size();
    switch (t.kind) {
        case Kind::kChar:
            result =
                !atEnd && FoldNameCase(name[at]) == t.c && MatchFrom(token + 1, at + 1, name, memo);
            break;
        case Kind::kStar:
            for (std::size_t end = at; !result && end <= name.size(); ++end)
                result = MatchFrom(token + 1, end, name, memo);
            break;
        case Kind::kDosStar: {
            // Any run that stops at the name's last "." or takes it as its final character.
            const std::size_t lastDot = name.rfind(L'.');
            const std::size_t limit =
                lastDot != std::wstring_view::npos && lastDot >= at ? lastDot + 1 : name.size();
            for (std::size_t end = at; !result && end <= limit; ++end)
                result = MatchFrom(token + 1, end, name, memo);
            break;
        }
        case Kind::kDosQuestion:
            if (atEnd || name[at] == L'.') {
                std::size_t next = token;
                while (next < tokens_.size() && tokens_[next].kind == Kind::kDosQuestion) ++next;
                result = MatchFrom(next, at, name, memo);
            } else {
                result = MatchFrom(token + 1, at + 1, name, memo);
            }
            break;
        case Kind::kDosDot:
            result = atEnd ? MatchFrom(token + 1, at, name, memo)
                           : name[at] == L'.' && MatchFrom(token + 1, at + 1, name, memo);
            break;
    }
    known = result ? 1 : 0;
    return result;
}

}  // namespace platform::detail
