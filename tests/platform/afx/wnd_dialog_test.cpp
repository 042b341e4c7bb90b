// CDialog: DoModal from a dialog resource, data exchange binding controls, OnOK / OnCancel.
#include <tests/platform/user/window_test_support.h>

#include <platform/afx/afx_button.h>
#include <platform/afx/afx_dialog.h>
#include <platform/afx/afx_module.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/resource.h>

namespace windowing_test {
namespace {

using platform::display::InjectKey;
using platform::display::InjectMouseDown;
using platform::display::InjectMouseUp;

constexpr WORD kDialogId = 6000;

// A compiled resource file holding one dialog template, id kDialogId, and the same under the
// name "NAMED".
const std::vector<BYTE>& ResourceFile() {
    static const std::vector<BYTE> bytes = [] {
        const std::vector<BYTE> dialog =
            DialogBuilder(WS_POPUP | WS_SYSMENU, 0, 0, 186, 95)
                .Button(IDOK, L"确  定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 14, 61, 50, 16)
                .Button(IDCANCEL, L"取  消", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 87, 61, 50,
                        16)
                .Bytes();
        std::vector<BYTE> out;
        auto u16 = [&](WORD v) {
            out.push_back(static_cast<BYTE>(v));
            out.push_back(static_cast<BYTE>(v >> 8));
        };
        auto u32 = [&](DWORD v) {
            u16(static_cast<WORD>(v));
            u16(static_cast<WORD>(v >> 16));
        };
        auto record = [&](WORD type, const std::wstring& name, WORD id,
                          const std::vector<BYTE>& data) {
            std::vector<BYTE> nameBytes;
            if (name.empty()) {
                nameBytes = {0xFF, 0xFF, static_cast<BYTE>(id), static_cast<BYTE>(id >> 8)};
            } else {
                for (wchar_t c : name) nameBytes.insert(nameBytes.end(), {static_cast<BYTE>(c), 0});
                nameBytes.insert(nameBytes.end(), {0, 0});
            }
            while (nameBytes.size() % 4) nameBytes.push_back(0);
            u32(static_cast<DWORD>(data.size()));
            u32(static_cast<DWORD>(8 + 4 + nameBytes.size() + 16));
            u16(0xFFFF), u16(type);
            out.insert(out.end(), nameBytes.begin(), nameBytes.end());
            u32(0), u16(0x1030), u16(2052), u32(0), u32(0);
            out.insert(out.end(), data.begin(), data.end());
            while (out.size() % 4) out.push_back(0);
        };
        record(0, L"", 0, {});
        record(5, L"", kDialogId, dialog);
        record(5, L"NAMED", 0, dialog);
        return out;
    }();
    return bytes;
}

class CBoundButton : public CButton {
public:
    int presubclassed = 0;
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override { states.push_back(dis->itemState); }

protected:
    void PreSubclassWindow() override {
        ++presubclassed;
        ModifyStyle(0, BS_OWNERDRAW);
    }
};

class CTestDlg : public CDialog {
public:
    explicit CTestDlg(UINT id = kDialogId) : CDialog(id) {}
    explicit CTestDlg(LPCWSTR name) : CDialog(name) {}
    CBoundButton m_ok;
    CBoundButton m_cancel;
    bool initialised = false;
    int exchanges = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        ++exchanges;
        DDX_Control(dx, IDOK, m_ok);
        DDX_Control(dx, IDCANCEL, m_cancel);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = m_ok.m_hWnd != nullptr && m_cancel.m_hWnd != nullptr;
        return TRUE;
    }
};

class WndDialogTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::RegisterModuleResources(
            platform::ProgramModule(), ResourceFile().data(), ResourceFile().size()));
    }
    static void TearDownTestSuite() {
        platform::UnregisterModuleResources(platform::ProgramModule());
    }

    INT_PTR Run(CDialog& dialog, std::function<void(HWND)> drive) {
        bool driven = false;
        platform::SetModalIdleHook([&](HWND hwnd) {
            if (!driven) {
                driven = true;
                drive(hwnd);
            } else {
                platform::AdvanceClockForTesting(10);
            }
        });
        return dialog.DoModal();
    }
};

TEST_F(WndDialogTest, DoModalBindsTheControlsAndEndsWithTheirCommands) {
    struct Case {
        const char* name;
        std::function<void(HWND)> drive;
        INT_PTR result;
    };
    auto clickCancel = [](HWND dialog) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, IDCANCEL), &r);
        InjectMouseDown(r.left + 2, r.top + 2);
        InjectMouseUp(r.left + 2, r.top + 2);
    };
    for (const Case& c : {Case{"Enter", [](HWND) { InjectKey(VK_RETURN); }, IDOK},
                          Case{"Escape", [](HWND) { InjectKey(VK_ESCAPE); }, IDCANCEL},
                          Case{"close", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
                          Case{"Cancel clicked", clickCancel, IDCANCEL}}) {
        CTestDlg dialog;
        CWnd* seen = nullptr;
        const INT_PTR result = Run(dialog, [&](HWND hwnd) {
            seen = CWnd::FromHandlePermanent(hwnd);
            c.drive(hwnd);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(seen, &dialog) << c.name;
        EXPECT_TRUE(dialog.initialised) << c.name;
        EXPECT_EQ(dialog.m_ok.presubclassed, 1) << c.name;
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.name;  // detached when the window went
        EXPECT_EQ(dialog.m_ok.m_hWnd, nullptr) << c.name;
    }
}

TEST_F(WndDialogTest, OwnerDrawnControlsDrawThroughTheDialog) {
    CTestDlg dialog;
    std::vector<UINT> whilePressed;
    Run(dialog, [&](HWND hwnd) {
        RECT r;
        GetWindowRect(GetDlgItem(hwnd, IDOK), &r);
        InjectMouseDown(r.left + 2, r.top + 2);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(hwnd, &msg)) DispatchMessageW(&msg);
        }
        whilePressed = dialog.m_ok.states;
        InjectMouseUp(r.left + 2, r.top + 2);
    });
    ASSERT_FALSE(whilePressed.empty());
    EXPECT_TRUE(whilePressed.back() & ODS_SELECTED);
    EXPECT_FALSE(dialog.m_ok.states.back() & ODS_SELECTED);
}

TEST_F(WndDialogTest, TemplatesByNameAndMissingOnes) {
    CTestDlg named(L"named");  // names match without regard to case
    EXPECT_EQ(Run(named, [](HWND) { InjectKey(VK_ESCAPE); }), IDCANCEL);
    CTestDlg missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.initialised);
    // A failed DoModal leaves no creation hook behind for the next window.
    CWnd plain;
    HWND hwnd = CreateTop(0, 0, 10, 10, false);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    (void)plain;
}

TEST_F(WndDialogTest, ModelessCreateAndEndDialog) {
    CTestDlg dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.exchanges, 1);
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.exchanges, 2);
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
}  // namespace windowing_test
