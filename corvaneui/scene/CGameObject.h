#pragma once
// CGameObject: the abstract base of everything a game program puts into a CGameScene to be
// updated step by step and drawn (a sprite, a card, a counter). It holds its rectangle and three
// flags (redraw, visible, alive), and for the scenes where it was drawn last; a derived class
// defines the update, the drawing and the last call made before the scene deletes it.
//
// Ownership: an object owns nothing. An object listed in a scene ends its life by clearing its
// own alive flag; the scene's next update pass then calls OnDestroy and deletes it, so objects
// that may end so are created with new and deleted by nobody else. Whoever deletes an object,
// its destructor takes it out of every scene that still lists it, at a constant cost for each
// listing: no scene is ever left holding a deleted object.
//
// Errors: the operations that take a pointer do nothing (or answer false) for a null one.
// Coordinates wrap on overflow, as the platform's rectangle functions do.
#include <platform/afx/afx_geometry.h>
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

class CDC;

class CORVANE_API CGameObject {
public:
    // Rectangle (0, 0, 0, 0); alive, visible and redrawn.
    CGameObject() = default;
    // Copies the rectangle and the three flags; the copy is in no scene and was never drawn.
    CGameObject(const CGameObject& other);
    // Copies the rectangle and the three flags; the scenes listing this object keep it, and
    // still know where they drew it.
    CGameObject& operator=(const CGameObject& other);
    virtual ~CGameObject();

    // Called by the scene on an object that it has just unlinked because its alive flag was
    // clear, immediately before deleting it.
    virtual void OnDestroy() = 0;
    // Draws the object. The contexts are those given to CGameScene::OnDraw (pDC may be null).
    virtual void OnDraw(CDC* pDC, CDC* pMemDC) = 0;
    // Advances the object by one step; nParam is the value given to CGameScene::OnUpdate.
    virtual void OnUpdate(UINT nParam) = 0;

    // Adds dx to left and right, dy to top and bottom.
    void Move(int dx, int dy);
    // Puts the top-left corner at (x, y), keeping width and height.
    void SetPosition(int x, int y);
    void SetRect(RECT* const pRect);
    // The object's own rectangle (a reference to the member).
    const CRect& GetRect() const { return m_rect; }
    // left <= x < right and top <= y < bottom.
    bool IsHit(POINT* const pPoint) const;
    // pDC null: the visible flag. Otherwise the visible flag and some part of the rectangle
    // inside pDC's clipping region. The alive flag plays no part.
    bool IsVisible(CDC* pDC) const { return m_bVisible && (pDC == nullptr || RectVisibleIn(pDC)); }

    void SetRedraw(bool bRedraw) { m_bRedraw = bRedraw; }
    bool NeedRedraw() const { return m_bRedraw; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    void SetAlive(bool bAlive) { m_bAlive = bAlive; }
    bool IsAlive() const { return m_bAlive; }

protected:
    CRect m_rect;
    bool m_bRedraw = true;   // the scene repaints the area before and after each update
    bool m_bVisible = true;  // the object is drawn
    bool m_bAlive = true;    // clear: the next update pass destroys the object

private:
    friend class CGameScene;

    bool RectVisibleIn(CDC* pDC) const;

    // Where a scene last drew the object, or will draw it after its last update: the area its
    // pixels may cover, which a scene repaints when the object moves or ends.
    CRect m_rcShown;
};
