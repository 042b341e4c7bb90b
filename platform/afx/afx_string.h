#pragma once
// CString: the class library's wide string, a value type (copies are independent). Narrow text
// given to it is read as UTF-8. Positions and counts are in wchar_t units; out-of-range
// arguments are clamped as on the original (Mid(100) of a short string is empty), never an
// out-of-bounds access. Format and AppendFormat use the original's wide printf conventions
// (%s is wide text), see <platform/base/wformat.h>.
#include <cstdarg>
#include <string>
#include <string_view>

#include <platform/base/export.h>
#include <platform/base/types.h>

class PLATFORM_API CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const wchar_t* text);  // null gives the empty string
    CString(const wchar_t* text, int length);
    CString(const char* utf8);  // null gives the empty string
    CString(wchar_t ch, int repeat = 1);
    explicit CString(std::wstring_view text) : m_str(text) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* text);
    CString& operator=(const char* utf8);
    CString& operator=(wchar_t ch);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    operator LPCWSTR() const { return m_str.c_str(); }
    LPCWSTR GetString() const { return m_str.c_str(); }
    // The character at index; 0 for an index outside the string.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);  // ignored outside the string
    wchar_t operator[](int index) const { return GetAt(index); }
    std::wstring_view View() const { return m_str; }

    CString& operator+=(const CString& text);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    void Append(const wchar_t* text, int length);
    void AppendChar(wchar_t ch) { m_str.push_back(ch); }

    int Compare(const wchar_t* text) const;  // <0, 0, >0 by code point
    int CompareNoCase(const wchar_t* text) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const wchar_t* chars) const;
    CString SpanExcluding(const wchar_t* chars) const;

    // Index of the first match at or after start, or -1.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;

    // Number of replacements made. An empty `old` replaces nothing.
    int Replace(const wchar_t* old, const wchar_t* replacement);
    int Replace(wchar_t old, wchar_t replacement);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Insert(int index, wchar_t ch);
    int Delete(int index, int count = 1);

    // Without arguments these remove white space.
    CString& Trim();
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(const wchar_t* chars);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Room for at least minLength characters plus a terminator; the pointer stays valid until
    // the next change of the string. ReleaseBuffer sets the length (-1: up to the first zero,
    // within the buffer) and must be called before any other member.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, std::va_list args);
    void AppendFormat(const wchar_t* format, ...);
    void AppendFormatV(const wchar_t* format, std::va_list args);

    // Loads string nID from the string tables of the resource search (the program first, then
    // the extension libraries). False, leaving the string unchanged, when there is none.
    BOOL LoadString(UINT nID);

    friend PLATFORM_API CString operator+(const CString& a, const CString& b);
    friend PLATFORM_API CString operator+(const CString& a, const wchar_t* b);
    friend PLATFORM_API CString operator+(const wchar_t* a, const CString& b);
    friend PLATFORM_API CString operator+(const CString& a, wchar_t b);
    friend PLATFORM_API CString operator+(wchar_t a, const CString& b);

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

private:
    std::wstring m_str;
};
