#include <platform/afx/afx_string.h>

#include <gtest/gtest.h>

namespace {

TEST(CStringTest, ConstructionAndComparison) {
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString("连接 ok"), L"连接 ok");  // narrow text is UTF-8
    EXPECT_EQ(CString("\xFFz"), L"\xFFFDz");    // a broken sequence is replaced
    EXPECT_EQ(CString(L'x', 3), L"xxx");
    EXPECT_EQ(CString(L"abcdef", 3).GetLength(), 3);

    CString a(L"Hello");
    EXPECT_EQ(a.Compare(L"Hello"), 0);
    EXPECT_LT(a.Compare(L"Help"), 0);
    EXPECT_GT(a.Compare(L"Hell"), 0);
    EXPECT_EQ(a.CompareNoCase(L"hELLO"), 0);
    EXPECT_LT(a.CompareNoCase(L"hello!"), 0);
    EXPECT_TRUE(a == CString(L"Hello"));
    EXPECT_TRUE(L"Hello" == a);
    EXPECT_TRUE(a != L"hello");
    EXPECT_STREQ(static_cast<LPCWSTR>(a), L"Hello");
}

TEST(CStringTest, ConcatenationAndEditing) {
    CString s = CString(L"ab") + L"cd" + L'e';
    s += CString(L"f");
    s += L'g';
    EXPECT_EQ(s, L"abcdefg");
    EXPECT_EQ(L'>' + s, L">abcdefg");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());

    CString r(L"a--b--c");
    EXPECT_EQ(r.Replace(L"--", L"+"), 2);
    EXPECT_EQ(r, L"a+b+c");
    EXPECT_EQ(r.Replace(L"", L"x"), 0);
    EXPECT_EQ(r.Replace(L'+', L'-'), 2);
    EXPECT_EQ(r.Remove(L'-'), 2);
    EXPECT_EQ(r, L"abc");
    r.Insert(1, L"XY");
    r.Delete(0, 1);
    EXPECT_EQ(r, L"XYbc");
    EXPECT_EQ(CString(L"MiXeD").MakeUpper(), L"MIXED");
    EXPECT_EQ(CString(L"MiXeD").MakeLower(), L"mixed");
    EXPECT_EQ(CString(L" \t pad \n").Trim(), L"pad");
    EXPECT_EQ(CString(L"  pad  ").TrimLeft(), L"pad  ");
    EXPECT_EQ(CString(L"xxpadyx").Trim(L"xy"), L"pad");
}

TEST(CStringTest, ExtractionClampsOutOfRangeArguments) {
    const CString s(L"abcdef");
    const struct {
        CString got;
        const wchar_t* expected;
    } cases[] = {
        {s.Left(2), L"ab"},    {s.Left(99), L"abcdef"},  {s.Left(-1), L""},
        {s.Right(2), L"ef"},   {s.Right(99), L"abcdef"}, {s.Mid(4), L"ef"},
        {s.Mid(2, 2), L"cd"},  {s.Mid(5, 9), L"f"},      {s.Mid(9), L""},
        {s.Mid(-3, 2), L"ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.expected;
    EXPECT_EQ(s.Find(L'c'), 2);
    EXPECT_EQ(s.Find(L"de"), 3);
    EXPECT_EQ(s.Find(L"de", 4), -1);
    EXPECT_EQ(s.Find(L'a', 99), -1);
    EXPECT_EQ(CString(L"a.b.c").ReverseFind(L'.'), 3);
    EXPECT_EQ(s.FindOneOf(L"xyf"), 5);
    EXPECT_EQ(s.GetAt(99), L'\0');
}

TEST(CStringTest, BufferRoundTrip) {
    CString s(L"ab");
    wchar_t* p = s.GetBuffer(10);
    p[2] = L'c';
    p[3] = L'\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"abc");
    p = s.GetBuffer(4);
    p[0] = L'z';
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, L"z");
}

TEST(CStringTest, FormatTakesWideStringsForPercentS) {
    CString s;
    s.Format(L"连接服务器 %s:%u", L"127.0.0.1", 5000u);
    EXPECT_EQ(s, L"连接服务器 127.0.0.1:5000");
    s.AppendFormat(L" [%5d|%-3s]", -42, L"x");
    EXPECT_EQ(s, L"连接服务器 127.0.0.1:5000 [  -42|x  ]");
    s.Format(L"%s", static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(s, L"(null)");
}

}  // namespace
