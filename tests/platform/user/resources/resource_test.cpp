#include <platform/user/resources/resource.h>

#include <errno.h>

#include <gtest/gtest.h>

#include <platform/kernel/error.h>
#include <platform/user/resources/module.h>
#include <tests/platform/user/res_builder.h>

namespace {

using platform::ResId;
using testing_res::BuildRes;

// Module handles are only keys to the table, so any distinct non-null value serves.
HMODULE FakeModule(int n) {
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x1000 * n));
}

std::string DataOf(HMODULE module, HRSRC res) {
    const char* p = static_cast<const char*>(LockResource(LoadResource(module, res)));
    return std::string(p, SizeofResource(module, res));
}

class ResourceTable : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = BuildRes({
            {ResId::Id(2), ResId::Id(6001), 2052, "bitmap-zh"},
            {ResId::Id(2), ResId::Id(6001), 1033, "bitmap-en"},
            {ResId::Id(2), ResId::Name(L"BTNU"), 2052, "face"},
            {ResId::Name(L"MYTYPE"), ResId::Id(7), 0, "neutral"},
            {ResId::Name(L"MYTYPE"), ResId::Id(7), 1033, "english"},
            {ResId::Id(6), ResId::Id(1), 0, StringBlock()},
        });
        ASSERT_TRUE(platform::RegisterModuleResources(module_, bytes_.data(), bytes_.size()));
    }
    void TearDown() override { platform::UnregisterModuleResources(module_); }

    // Block 1 holds strings 0..15: string 1 "OK", string 2 "确定" (UTF-16).
    static std::string StringBlock() {
        std::string block;
        testing_res::PutU16(block, 0);
        testing_res::PutU16(block, 2);
        testing_res::PutU16(block, 'O');
        testing_res::PutU16(block, 'K');
        testing_res::PutU16(block, 2);
        testing_res::PutU16(block, 0x786E);
        testing_res::PutU16(block, 0x5B9A);
        for (int i = 3; i < 16; ++i) testing_res::PutU16(block, 0);
        return block;
    }

    HMODULE module_ = FakeModule(1);
    std::string bytes_;
};

TEST_F(ResourceTable, FindsByIdAndByNameWithoutRegardToCase) {
    for (const wchar_t* name : {L"BTNU", L"btnu", L"BtNu"}) {
        const HRSRC res = FindResourceW(module_, name, RT_BITMAP);
        ASSERT_NE(res, nullptr) << name;
        EXPECT_EQ(DataOf(module_, res), "face");
    }
    EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(7), L"mytype"), nullptr);
    EXPECT_NE(FindResourceW(module_, L"#6001", RT_BITMAP), nullptr);  // "#n" names id n
    EXPECT_EQ(FindResourceW(module_, L"BTNX", RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(module_, L"BTNU", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(6002), RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(FakeModule(2), L"BTNU", RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(module_, nullptr, RT_BITMAP), nullptr);
}

TEST_F(ResourceTable, LanguageChoice) {
    // Neutral first, else the lowest language id; FindResourceExW asks for one language.
    EXPECT_EQ(DataOf(module_, FindResourceW(module_, MAKEINTRESOURCEW(7), L"MYTYPE")), "neutral");
    EXPECT_EQ(DataOf(module_, FindResourceW(module_, MAKEINTRESOURCEW(6001), RT_BITMAP)),
              "bitmap-en");
    EXPECT_EQ(DataOf(module_, FindResourceExW(module_, RT_BITMAP, MAKEINTRESOURCEW(6001), 2052)),
              "bitmap-zh");
    EXPECT_EQ(FindResourceExW(module_, RT_BITMAP, L"BTNU", 1033), nullptr);
    EXPECT_EQ(DataOf(module_, FindResourceExW(module_, RT_BITMAP, L"btnu", 0)), "face");
}

TEST_F(ResourceTable, UnregisteringRemovesTheTable) {
    platform::UnregisterModuleResources(module_);
    EXPECT_EQ(FindResourceW(module_, L"BTNU", RT_BITMAP), nullptr);
}

TEST_F(ResourceTable, LoadStringReadsStringTables) {
    wchar_t buffer[8];
    EXPECT_EQ(LoadStringW(module_, 1, buffer, 8), 2);
    EXPECT_STREQ(buffer, L"OK");
    EXPECT_EQ(LoadStringW(module_, 2, buffer, 8), 2);
    EXPECT_STREQ(buffer, L"确定");
    EXPECT_EQ(LoadStringW(module_, 2, buffer, 2), 1);  // cut to fit, still terminated
    EXPECT_STREQ(buffer, L"确");
    EXPECT_EQ(LoadStringW(module_, 3, buffer, 8), 0);   // empty slot
    EXPECT_EQ(LoadStringW(module_, 40, buffer, 8), 0);  // no such block
}

TEST(ResourceRegistration, RejectsMalformedFilesAndNullModules) {
    const std::string bytes = BuildRes({{ResId::Id(2), ResId::Id(1), 0, "x"}});
    EXPECT_FALSE(platform::RegisterModuleResources(nullptr, bytes.data(), bytes.size()));
    EXPECT_FALSE(platform::RegisterModuleResources(FakeModule(3), bytes.data(), bytes.size() - 4));
    EXPECT_EQ(FindResourceW(FakeModule(3), MAKEINTRESOURCEW(1), RT_BITMAP), nullptr);
}

TEST(ModuleHandles, ProgramAndAddressesAgree) {
    static int marker;
    const HMODULE program = platform::ProgramModule();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(platform::ModuleFromAddress(&marker), program);
    // A function of the platform library lies in another module.
    const HMODULE library = platform::ModuleFromAddress(reinterpret_cast<void*>(&FindResourceW));
    EXPECT_NE(library, nullptr);
    EXPECT_NE(library, program);
}

TEST(ModuleHandles, GetModuleHandleFindsModulesByTheirOriginalNames) {
    const HMODULE program = platform::ProgramModule();
    const HMODULE library = platform::ModuleFromAddress(reinterpret_cast<void*>(&FindResourceW));
    const std::string exe = program_invocation_short_name;
    const std::wstring programName(exe.begin(), exe.end());
    struct Case {
        std::wstring name;
        HMODULE module;
    } cases[] = {
        {L"CorvanePlatformUI.dll", library},
        {L"corvaneplatformui", library},  // no extension stands for ".dll"
        {L"libCorvanePlatformUI.so", library},
        {programName, program},
        {programName + L".EXE", program},
        {L"NoSuchModule.dll", nullptr},
        {L"CorvanePlatformUI.txt", nullptr},
        {L"/nowhere/libCorvanePlatformUI.so", nullptr},  // with a path: that path only
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetModuleHandleW(c.name.c_str()), c.module)
            << std::string(c.name.begin(), c.name.end());
        if (!c.module) {
            EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        }
    }
    EXPECT_EQ(GetModuleHandleW(nullptr), program);
}

}  // namespace
