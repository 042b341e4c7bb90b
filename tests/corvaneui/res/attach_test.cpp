#include <dlfcn.h>

#include <gtest/gtest.h>

#include <platform/afx/afx_module.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>
#include <tests/corvaneui/res/ui_module.h>

namespace {

TEST(CorvaneUiAttach, LoadingLinksOneLibraryAndUnloadingRemovesIt) {
    const std::size_t before = AfxGetAppModuleState()->m_libraryList.size();
    ASSERT_EQ(CorvaneUiModule(), nullptr);

    void* handle = dlopen(CORVANEUI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(AfxGetAppModuleState()->m_libraryList.size(), before + 1);
    const HMODULE ui = CorvaneUiModule();
    ASSERT_NE(ui, nullptr);
    // Its resources are in the search chain, behind the program's (which has none).
    EXPECT_EQ(AfxFindResourceHandle(L"btnu", RT_BITMAP), ui);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(6000), RT_DIALOG), ui);
    // Attaching left the program's class list as it was.
    EXPECT_EQ(CRuntimeClass::FromName("CCmdTarget"), RUNTIME_CLASS(CCmdTarget));

    ASSERT_EQ(dlclose(handle), 0);
    EXPECT_EQ(AfxGetAppModuleState()->m_libraryList.size(), before);
    EXPECT_EQ(AfxFindResourceHandle(L"BTNU", RT_BITMAP), platform::ProgramModule());
    EXPECT_EQ(FindResourceW(ui, L"BTNU", RT_BITMAP), nullptr);
}

}  // namespace
