#include <corvaneui/scene/CGameObject.h>

#include <cstdint>

#include <corvaneui/scene/CGameScene.h>
#include <platform/afx/afx_gdi.h>
#include <platform/user/windows/rect.h>

CGameObject::CGameObject(const CGameObject& other)
    : m_rect(other.m_rect),
      m_bRedraw(other.m_bRedraw),
      m_bVisible(other.m_bVisible),
      m_bAlive(other.m_bAlive) {}

CGameObject& CGameObject::operator=(const CGameObject& other) {
    m_rect = other.m_rect;
    m_bRedraw = other.m_bRedraw;
    m_bVisible = other.m_bVisible;
    m_bAlive = other.m_bAlive;
    return *this;
}

CGameObject::~CGameObject() {
    // Whoever deletes the object, no scene may keep it (the scene's own disposal has already
    // unlinked it; this catches a program's delete, and an object listed again in OnDestroy).
    CGameScene::ForgetDeletedObject(this);
}

void CGameObject::Move(int dx, int dy) {
    ::OffsetRect(&m_rect, dx, dy);
}

void CGameObject::SetPosition(int x, int y) {
    // In 64 bits and narrowed (modular), so a huge rectangle wraps as on the original.
    const std::int64_t width = std::int64_t{m_rect.right} - m_rect.left;
    const std::int64_t height = std::int64_t{m_rect.bottom} - m_rect.top;
    ::SetRect(&m_rect, x, y, static_cast<int>(x + width), static_cast<int>(y + height));
}

void CGameObject::SetRect(RECT* const pRect) {
    ::CopyRect(&m_rect, pRect);
}

bool CGameObject::IsHit(POINT* const pPoint) const {
    return pPoint != nullptr && ::PtInRect(&m_rect, *pPoint) != FALSE;
}

bool CGameObject::RectVisibleIn(CDC* pDC) const {
    return pDC->RectVisible(&m_rect) != FALSE;
}
