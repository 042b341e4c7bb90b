#include <platform/afx/afx_string.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include <platform/afx/afx_module.h>
#include <platform/base/utf8.h>
#include <platform/base/wformat.h>
#include <platform/user/resources/resource.h>

namespace {

std::wstring_view ViewOf(const wchar_t* text) {
    return text ? std::wstring_view(text) : L"";
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

const wchar_t* const kWhiteSpace = L" \t\n\v\f\r";

}  // namespace

CString::CString(const wchar_t* text) : m_str(ViewOf(text)) {}

CString::CString(const wchar_t* text, int length) {
    if (text && length > 0) m_str.assign(text, static_cast<std::size_t>(length));
}

CString::CString(const char* utf8) {
    if (utf8) m_str = platform::FromUtf8(utf8);  // narrow text is UTF-8
}

CString::CString(wchar_t ch, int repeat) {
    if (repeat > 0) m_str.assign(static_cast<std::size_t>(repeat), ch);
}

CString& CString::operator=(const wchar_t* text) {
    m_str = ViewOf(text);
    return *this;
}

CString& CString::operator=(const char* utf8) {
    m_str = utf8 ? platform::FromUtf8(utf8) : std::wstring();
    return *this;
}

CString& CString::operator=(wchar_t ch) {
    m_str.assign(1, ch);
    return *this;
}

wchar_t CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? m_str[static_cast<std::size_t>(index)] : L'\0';
}

void CString::SetAt(int index, wchar_t ch) {
    if (index >= 0 && index < GetLength()) m_str[static_cast<std::size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const wchar_t* text) {
    m_str += ViewOf(text);
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    m_str.push_back(ch);
    return *this;
}

void CString::Append(const wchar_t* text, int length) {
    if (text && length > 0) m_str.append(text, static_cast<std::size_t>(length));
}

int CString::Compare(const wchar_t* text) const {
    return Sign(m_str.compare(ViewOf(text)));
}

int CString::CompareNoCase(const wchar_t* text) const {
    std::wstring_view other = ViewOf(text);
    const std::size_t n = std::min(m_str.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t a = std::towlower(static_cast<wint_t>(m_str[i]));
        const wint_t b = std::towlower(static_cast<wint_t>(other[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return Sign(static_cast<int>(m_str.size() > other.size()) -
                static_cast<int>(m_str.size() < other.size()));
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(std::wstring_view(m_str).substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(std::wstring_view(m_str).substr(m_str.size() - static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(std::wstring_view(m_str).substr(static_cast<std::size_t>(first),
                                                   static_cast<std::size_t>(count)));
}

CString CString::SpanIncluding(const wchar_t* chars) const {
    const std::size_t end = m_str.find_first_not_of(ViewOf(chars));
    return Left(end == std::wstring::npos ? GetLength() : static_cast<int>(end));
}

CString CString::SpanExcluding(const wchar_t* chars) const {
    const std::size_t end = m_str.find_first_of(ViewOf(chars));
    return Left(end == std::wstring::npos ? GetLength() : static_cast<int>(end));
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const std::size_t at = m_str.find(ch, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    const std::size_t at = m_str.find(sub, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
    const std::size_t at = m_str.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const wchar_t* chars) const {
    const std::size_t at = m_str.find_first_of(ViewOf(chars));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const wchar_t* old, const wchar_t* replacement) {
    const std::wstring_view from = ViewOf(old);
    const std::wstring_view to = ViewOf(replacement);
    if (from.empty()) return 0;
    int count = 0;
    std::wstring out;
    std::size_t pos = 0;
    for (std::size_t at; (at = m_str.find(from, pos)) != std::wstring::npos;
         pos = at + from.size()) {
        out.append(m_str, pos, at - pos);
        out.append(to);
        ++count;
    }
    if (count) {
        out.append(m_str, pos);
        m_str = std::move(out);
    }
    return count;
}

int CString::Replace(wchar_t old, wchar_t replacement) {
    int count = 0;
    for (wchar_t& c : m_str) {
        if (c == old) {
            c = replacement;
            ++count;
        }
    }
    return count;
}

int CString::Remove(wchar_t ch) {
    const auto removed = std::erase(m_str, ch);
    return static_cast<int>(removed);
}

int CString::Insert(int index, const wchar_t* text) {
    index = std::clamp(index, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(index), ViewOf(text));
    return GetLength();
}

int CString::Insert(int index, wchar_t ch) {
    const wchar_t text[2] = {ch, L'\0'};
    index = std::clamp(index, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(index), text, 1);
    return GetLength();
}

int CString::Delete(int index, int count) {
    index = std::clamp(index, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - index);
    m_str.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(const wchar_t* chars) {
    return TrimRight(chars).TrimLeft(chars);
}
CString& CString::TrimLeft() {
    return TrimLeft(kWhiteSpace);
}
CString& CString::TrimRight() {
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimLeft(const wchar_t* chars) {
    const std::size_t first = m_str.find_first_not_of(ViewOf(chars));
    m_str.erase(0, first == std::wstring::npos ? m_str.size() : first);
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
    const std::size_t last = m_str.find_last_not_of(ViewOf(chars));
    m_str.erase(last == std::wstring::npos ? 0 : last + 1);
    return *this;
}

CString& CString::MakeUpper() {
    for (wchar_t& c : m_str) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (wchar_t& c : m_str) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

wchar_t* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_str.resize(static_cast<std::size_t>(minLength));
    return m_str.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    m_str.resize(static_cast<std::size_t>(std::max(length, 0)));
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        newLength = static_cast<int>(std::wcslen(m_str.c_str()));
    }
    m_str.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
}

void CString::Format(const wchar_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, std::va_list args) {
    m_str = platform::FormatWideV(format ? format : L"", args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const wchar_t* format, std::va_list args) {
    m_str += platform::FormatWideV(format ? format : L"", args);
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const wchar_t* b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const wchar_t* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, wchar_t b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(wchar_t a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

BOOL CString::LoadString(UINT nID) {
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW((nID >> 4) + 1), RT_STRING);
    // A string table entry holds at most 65535 UTF-16 units.
    std::wstring buffer(65536, L'\0');
    const int length = LoadStringW(module, nID, buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0) return FALSE;
    buffer.resize(static_cast<std::size_t>(length));
    m_str = std::move(buffer);
    return TRUE;
}
