#pragma once
// CTxPicBotton: an owner-drawn push button that paints itself from three bitmap faces (normal,
// pressed, hover) and draws its window text over the face at a position its owner sets.
//
// Faces are the bitmap resources base + "u" (normal), base + "d" (pressed) and base + "f"
// (hover), found through the application's resource search (the program first, then the
// extension libraries); names match without regard to case. The button takes the size of the
// pressed face. Hover is seen by mouse moves (entering) and by a 100 ms timer that runs while the
// cursor is over the button (leaving, which sends the button nothing); the timer stops at the
// first tick that finds the cursor outside. A double click is turned
// into a second press, so that each of two quick clicks is a click.
//
// Ownership: the button owns its faces and releases them with itself or when LoadPicResStr
// loads new ones. Errors: LoadPicResStr answers false for a face that cannot be loaded; the
// button stays usable and still draws its caption. Use it on the thread that owns its window.
#include <platform/afx/afx_button.h>
#include <platform/afx/afx_gdi.h>
#include <platform/afx/afx_geometry.h>
#include <platform/afx/afx_string.h>
#include <platform/base/export.h>

class CORVANE_API CTxPicBotton : public CButton {
    DECLARE_DYNAMIC(CTxPicBotton)
public:
    CTxPicBotton();
    ~CTxPicBotton() override;

    // Loads the faces strName + "d", "u", "f" (in that order) and sizes the button to the "d"
    // face, keeping its position. Call it once the button has its window. False at the first
    // face that cannot be loaded: the faces before it stay, the later ones stay empty and the
    // size is unchanged. A later call first releases the faces of the earlier one.
    bool LoadPicResStr(CString strName);
    // Where the caption's top-left corner goes, in button client coordinates. No repaint.
    void SetTxtPos(CPoint pt);

    // Paints the face for the state (pressed, else hover, else normal) and the caption.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CDC m_dcUp;      // the normal face, selected in a memory context
    CDC m_dcDown;    // the pressed face
    CDC m_dcHover;   // the hover face
    bool m_bLoaded;  // true from the start of LoadPicResStr until a face fails to load
    bool m_bHover;   // the cursor is over the button, as last seen
    UINT m_nTimerID;
    UINT m_nElapse;  // milliseconds
    CPoint m_ptTxt;

protected:
    // Makes the button owner-drawn (adds BS_OWNERDRAW to its style).
    void PreSubclassWindow() override;

    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    void ReleaseFaces();
    // The hover state seen now; repaints when it changed. Answers whether it changed.
    bool TrackHover(bool over);
};
