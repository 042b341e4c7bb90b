#include <platform/afx/afx_dialog.h>

#include <platform/afx/afx_module.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/internal/window_hooks.h>

namespace {

void HookDialog(HWND hwnd, void* context) {
    static_cast<CDialog*>(context)->SubclassWindow(hwnd);
}

// The dialog procedure under every CDialog: the initialisation goes to the object, everything
// else is answered by the message map before it gets here.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    return dialog ? dialog->OnInitDialog() : TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent)
    : m_lpszTemplateName(nullptr), m_pParentWnd(parent) {
    if (IS_INTRESOURCE(templateName)) {
        m_lpszTemplateName = templateName;
    } else {
        m_strTemplateName = templateName;
        m_lpszTemplateName = m_strTemplateName;
    }
}

bool CDialog::FindTemplate(const void*& data, std::size_t& size, HINSTANCE& module) const {
    module = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC res = FindResourceW(module, m_lpszTemplateName, RT_DIALOG);
    HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
    data = loaded ? LockResource(loaded) : nullptr;
    size = res ? SizeofResource(module, res) : 0;
    return data != nullptr;
}

INT_PTR CDialog::DoModal() {
    const void* data = nullptr;
    std::size_t size = 0;
    HINSTANCE module = nullptr;
    if (m_hWnd || !FindTemplate(data, size, module)) return -1;
    platform::SetCreateWindowHook(&HookDialog, this);
    const INT_PTR result = DialogBoxFromBytes(
        module, data, size, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    platform::SetCreateWindowHook(nullptr, nullptr);  // when no window was made to take it
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) return FALSE;
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
    if (parent) m_pParentWnd = parent;
    const void* data = nullptr;
    std::size_t size = 0;
    HINSTANCE module = nullptr;
    if (!FindTemplate(data, size, module)) return FALSE;
    platform::SetCreateWindowHook(&HookDialog, this);
    HWND hwnd = CreateDialogFromBytes(
        module, data, size, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    platform::SetCreateWindowHook(nullptr, nullptr);
    return hwnd && hwnd == m_hWnd;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::UpdateData(BOOL save) {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    return m_idLastControl;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (!dx || control.m_hWnd) return;
    if (HWND hwnd = dx->PrepareCtrl(id)) control.SubclassWindow(hwnd);
}
