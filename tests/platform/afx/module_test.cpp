#include <platform/afx/afx_module.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>
#include <tests/platform/user/res_builder.h>

namespace {

using platform::ResId;
using testing_res::BuildRes;

HMODULE FakeModule(ULONG_PTR n) {
    return reinterpret_cast<HMODULE>(n * 0x10000);
}

std::string Bitmaps(std::initializer_list<const wchar_t*> names) {
    std::vector<testing_res::Resource> list;
    for (const wchar_t* n : names) list.push_back({ResId::Id(2), ResId::Name(n), 2052, "b"});
    return BuildRes(list);
}

// The program and two extension libraries, A registered before B.
class ResourceSearch : public ::testing::Test {
protected:
    void SetUp() override {
        Register(platform::ProgramModule(), program_, {L"SHARED", L"PROG"});
        Register(modA_, a_, {L"SHARED", L"ONLYA", L"AB"});
        Register(modB_, b_, {L"AB", L"ONLYB"});
        libA_ = new CDynLinkLibrary(modA_, modA_);
        libB_ = new CDynLinkLibrary(modB_, modB_);
    }
    void TearDown() override {
        delete libB_;
        delete libA_;
        for (HMODULE m : {platform::ProgramModule(), modA_, modB_}) {
            platform::UnregisterModuleResources(m);
        }
    }
    static void Register(HMODULE m, std::string& bytes, std::initializer_list<const wchar_t*> n) {
        bytes = Bitmaps(n);
        ASSERT_TRUE(platform::RegisterModuleResources(m, bytes.data(), bytes.size()));
    }

    HMODULE modA_ = FakeModule(0xA), modB_ = FakeModule(0xB);
    std::string program_, a_, b_;
    CDynLinkLibrary* libA_ = nullptr;
    CDynLinkLibrary* libB_ = nullptr;
};

TEST_F(ResourceSearch, ProgramFirstThenLibrariesInRegistrationOrder) {
    const HMODULE program = platform::ProgramModule();
    EXPECT_EQ(AfxGetResourceHandle(), program);
    EXPECT_EQ(AfxGetInstanceHandle(), program);
    const struct {
        const wchar_t* name;
        HMODULE expected;
    } cases[] = {
        {L"shared", program},  // the program overrides library A
        {L"PROG", program},   {L"OnlyA", modA_},     {L"AB", modA_},  // A registered first
        {L"ONLYB", modB_},    {L"MISSING", program},  // not found: the resource handle, where the
                                                      // load then fails
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AfxFindResourceHandle(c.name, RT_BITMAP), c.expected) << c.name;
    }
    EXPECT_EQ(AfxFindResourceHandle(L"ONLYA", RT_DIALOG), program);  // type counts too
}

TEST_F(ResourceSearch, RemovedLibraryIsNoLongerSearched) {
    delete libA_;
    libA_ = nullptr;
    EXPECT_EQ(AfxFindResourceHandle(L"AB", RT_BITMAP), modB_);
    EXPECT_EQ(AfxFindResourceHandle(L"ONLYA", RT_BITMAP), platform::ProgramModule());
}

TEST_F(ResourceSearch, ManagedStateSwitchesForItsScope) {
    AFX_MODULE_STATE own(modB_);
    {
        AFX_MANAGE_STATE(&own);
        EXPECT_EQ(AfxGetModuleState(), &own);
        EXPECT_EQ(AfxGetResourceHandle(), modB_);
        EXPECT_EQ(AfxFindResourceHandle(L"ONLYB", RT_BITMAP), modB_);
        EXPECT_EQ(AfxFindResourceHandle(L"PROG", RT_BITMAP), modB_);  // no libraries linked here
        {
            AFX_MANAGE_STATE(AfxGetAppModuleState());
            EXPECT_EQ(AfxFindResourceHandle(L"PROG", RT_BITMAP), platform::ProgramModule());
        }
        EXPECT_EQ(AfxGetModuleState(), &own);
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
}

}  // namespace

// A class of the pretend library, registered by hand (IMPLEMENT_DYNAMIC would register it with
// the program's classes when the test program starts).
class CLibraryClass : public CObject {
    DECLARE_DYNAMIC(CLibraryClass)
};
CRuntimeClass CLibraryClass::classCLibraryClass = {
    "CLibraryClass", sizeof(CLibraryClass), 0xFFFF, nullptr, RUNTIME_CLASS(CObject), nullptr};
CRuntimeClass* CLibraryClass::GetRuntimeClass() const {
    return RUNTIME_CLASS(CLibraryClass);
}

namespace {

std::size_t LibrariesOf(HMODULE m) {
    const auto& list = AfxGetAppModuleState()->m_libraryList;
    return static_cast<std::size_t>(std::count_if(
        list.begin(), list.end(), [m](const CDynLinkLibrary* l) { return l->m_hModule == m; }));
}

TEST(ExtensionModule, AttachAndDetachProtocol) {
    const HMODULE module = FakeModule(0xC);
    AFX_EXTENSION_MODULE ext;
    // A library's load: set aside, its classes register while its statics are built, then it
    // initialises and links itself.
    AfxSetAsideModuleLists();
    auto registration = std::make_unique<AFX_CLASSINIT>(RUNTIME_CLASS(CLibraryClass));
    ASSERT_TRUE(AfxInitExtensionModule(ext, module));
    EXPECT_TRUE(ext.bInitialized);
    EXPECT_EQ(ext.hModule, module);
    EXPECT_EQ(ext.pFirstSharedClass, RUNTIME_CLASS(CLibraryClass));
    // The program's classes are back; the library's are not on the program's list.
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("CLibraryClass"), nullptr);

    new CDynLinkLibrary(ext);
    EXPECT_EQ(LibrariesOf(module), 1u);
    EXPECT_EQ(CRuntimeClass::FromName("CLibraryClass"), RUNTIME_CLASS(CLibraryClass));

    AfxTermExtensionModule(ext);
    EXPECT_EQ(LibrariesOf(module), 0u);
    EXPECT_FALSE(ext.bInitialized);
    EXPECT_EQ(CRuntimeClass::FromName("CLibraryClass"), nullptr);
    registration.reset();

    EXPECT_FALSE(AfxInitExtensionModule(ext, nullptr));
}

}  // namespace
