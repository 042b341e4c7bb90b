#pragma once
// Message maps: each window class lists the messages it handles and chains to its base class's
// list; CWnd::OnWndMsg walks the chain from the most derived class up and calls the first
// handler that matches.
//
//   class CMyDlg : public CDialog {
//       ...
//       afx_msg void OnPaint();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDC_GO, OnGo)
//   END_MESSAGE_MAP()
//
// Handlers keep the original signatures (OnMouseMove(UINT, CPoint), OnEraseBkgnd(CDC*) ...);
// a handler with another signature does not compile. Command handlers are named bare, as in
// ON_COMMAND(IDOK, OnOK). A handler may call the base class's handler or Default() to get the
// default processing of the current message.
#include <platform/base/types.h>
#include <platform/user/windows/messages.h>

class CWnd;

#define afx_msg

// Reflected messages: a parent passes WM_DRAWITEM, WM_COMMAND ... back to the control's own map
// at WM_REFLECT_BASE + the message.
#define WM_REFLECT_BASE 0xBC00

using AFX_PMSGW = LRESULT (*)(CWnd* wnd, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // the notification code of WM_COMMAND entries
    UINT nID;       // the first control id of WM_COMMAND entries (0 for reflected ones: any)
    UINT nLastID;
    AFX_PMSGW pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CWnd's own map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, nullptr }                                                                       \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

#define AFX_MSG_ENTRY(message, body)                                                \
    {message, 0, 0, 0, [](CWnd* afxWnd_, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(afxWnd_);       \
         (void)wParam;                                                              \
         (void)lParam;                                                              \
         body                                                                       \
     }},

#define AFX_MSG_POINT CPoint(static_cast<DWORD>(lParam))

#define ON_WM_CREATE() \
    AFX_MSG_ENTRY(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()       \
    AFX_MSG_ENTRY(WM_ERASEBKGND, \
                  return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_NCHITTEST() \
    AFX_MSG_ENTRY(WM_NCHITTEST, return static_cast<LRESULT>(self->OnNcHitTest(AFX_MSG_POINT));)
#define ON_WM_MOUSEMOVE()                                                                    \
    AFX_MSG_ENTRY(WM_MOUSEMOVE, self->OnMouseMove(static_cast<UINT>(wParam), AFX_MSG_POINT); \
                  return 0;)
#define ON_WM_LBUTTONDOWN()                                                                      \
    AFX_MSG_ENTRY(WM_LBUTTONDOWN, self->OnLButtonDown(static_cast<UINT>(wParam), AFX_MSG_POINT); \
                  return 0;)
#define ON_WM_LBUTTONUP()                                                                    \
    AFX_MSG_ENTRY(WM_LBUTTONUP, self->OnLButtonUp(static_cast<UINT>(wParam), AFX_MSG_POINT); \
                  return 0;)
#define ON_WM_LBUTTONDBLCLK()                                                      \
    AFX_MSG_ENTRY(WM_LBUTTONDBLCLK,                                                \
                  self->OnLButtonDblClk(static_cast<UINT>(wParam), AFX_MSG_POINT); \
                  return 0;)
#define ON_WM_TIMER() \
    AFX_MSG_ENTRY(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)
#define ON_WM_DRAWITEM()                                                                     \
    AFX_MSG_ENTRY(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(wParam),                    \
                                                reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
                  return TRUE;)
// The control's own handling of WM_DRAWITEM sent to its parent: void DrawItem(LPDRAWITEMSTRUCT).
#define ON_WM_DRAWITEM_REFLECT()                                              \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM,                              \
                  self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
                  return TRUE;)
// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, return self->memberFxn(wParam, lParam);)

#define AFX_COMMAND_ENTRY(message, code, id, lastId, memberFxn)                          \
    {message, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId), \
     [](CWnd* afxWnd_, WPARAM, LPARAM) -> LRESULT {                                      \
         static_cast<ThisClass*>(afxWnd_)->memberFxn();                                  \
         return TRUE;                                                                    \
     }},
// void memberFxn()
#define ON_COMMAND(id, memberFxn) AFX_COMMAND_ENTRY(WM_COMMAND, 0, id, id, memberFxn)
#define ON_CONTROL(code, id, memberFxn) AFX_COMMAND_ENTRY(WM_COMMAND, code, id, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// A control's own handling of a notification it sends to its parent.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    AFX_COMMAND_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, memberFxn)
