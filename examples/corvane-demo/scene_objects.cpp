#include "scene_objects.h"

#include <cmath>

#include <platform/afx/afx_gdi.h>

namespace demo {
namespace {

constexpr int kFlightSteps = 24;  // dealer to seat
constexpr int kShowSteps = 60;    // face up at the seat, then the card ends
constexpr int kDealInterval = 9;  // steps between two cards, the first on step 1
constexpr int kCardsPerHand = 4;
constexpr COLORREF kRoom = RGB(38, 30, 52);
constexpr COLORREF kRoomStripe = RGB(44, 35, 60);

CRect SizedAt(int x, int y, int cx, int cy) {
    return CRect(x, y, x + cx, y + cy);
}

}  // namespace

TableView::TableView(TableSprites& sprites, CardTable& table) : m_sprites(sprites), m_table(table) {
    CRect whole(0, 0, kViewWidth, kViewHeight);
    SetRect(&whole);
}

void TableView::OnDraw(CDC* pDC, CDC* pMemDC) {
    // Drawn within the clip the caller set: only the area that changed is repainted.
    for (int y = 0; y < kViewHeight; y += 16) {
        pDC->FillSolidRect(0, y, kViewWidth, 16, (y / 16) % 2 ? kRoomStripe : kRoom);
    }
    m_sprites.banner.DrawTransparent(pDC, kBannerAt.x, kBannerAt.y, kSpriteKey, pMemDC);
    m_table.OnDraw(pDC, pMemDC);
}

void TableView::OnUpdate(UINT nParam) {
    m_table.OnUpdate(nParam);
    SetRedraw(m_seatsChanged);
    m_seatsChanged = false;
}

Dealer::Dealer(TableSprites& sprites, CGameScene& scene, CardTable& table, DealCounts& counts)
    : m_sprites(sprites), m_scene(scene), m_table(table), m_counts(counts) {
    SetRedraw(false);
    SetVisible(false);
}

void Dealer::OnUpdate(UINT nParam) {
    if (nParam % kDealInterval != 1) return;
    // The next occupied seat, going round.
    for (int tries = 0; tries < kSeatCount; ++tries) {
        const int seat = m_nextSeat;
        m_nextSeat = (m_nextSeat + 1) % kSeatCount;
        if (m_table.GetPlayer(static_cast<BYTE>(seat)) == nullptr) continue;
        const int k = (m_counts.dealt / kSeatCount) % kCardsPerHand;
        const POINT from = {kTableCentre.x - kCardWidth / 2, kTableCentre.y - kCardHeight / 2};
        const int face = 1 + m_counts.dealt % (kCardFrames - 1);
        // Appended behind the objects already there, so it flies over them.
        m_scene.AddObject(new FlyingCard(m_sprites, m_counts, from, SeatCardAt(seat, k), face));
        ++m_counts.dealt;
        return;
    }
}

FlyingCard::FlyingCard(TableSprites& sprites, DealCounts& counts, POINT from, POINT to, int face)
    : m_sprites(sprites), m_counts(counts), m_from(from), m_to(to), m_face(face) {
    CRect rect = SizedAt(from.x, from.y, kCardWidth, kCardHeight);
    SetRect(&rect);
}

void FlyingCard::OnUpdate(UINT) {
    ++m_age;
    if (m_age > kFlightSteps + kShowSteps) {
        SetRedraw(true);  // the place it leaves is repainted
        SetAlive(false);
        return;
    }
    if (m_age > kFlightSteps + 1) {
        SetRedraw(false);  // resting: nothing to repaint
        return;
    }
    // Eases out: fast from the dealer, slowing down at the seat.
    const double t = static_cast<double>(m_age) / kFlightSteps;
    const double eased = 1.0 - (1.0 - t) * (1.0 - t);
    SetRedraw(true);
    SetPosition(m_from.x + static_cast<int>(std::lround((m_to.x - m_from.x) * eased)),
                m_from.y + static_cast<int>(std::lround((m_to.y - m_from.y) * eased)));
}

void FlyingCard::OnDraw(CDC* pDC, CDC* pMemDC) {
    // Face down while flying, face up once it lands.
    const int frame = m_age >= kFlightSteps ? m_face : 0;
    const CRect& r = GetRect();
    m_sprites.cards.DrawFrameTransparent(pDC, r.left, r.top, frame, kSpriteKey, pMemDC);
}

SpinningChip::SpinningChip(TableSprites& sprites, int phase, int lifetime)
    : m_sprites(sprites), m_phase(phase), m_lifetime(lifetime) {
    CRect rect = SizedAt(0, 0, kChipSize, kChipSize);
    SetRect(&rect);
    OnUpdate(0);
    m_age = 0;
}

void SpinningChip::OnUpdate(UINT) {
    ++m_age;
    if (m_lifetime > 0 && m_age > m_lifetime) {
        SetRedraw(true);
        SetAlive(false);
        return;
    }
    // An ellipse just inside the table's rim.
    const double angle = (m_phase + m_age) * 2.0 * M_PI / 240.0;
    SetPosition(
        kTableCentre.x - kChipSize / 2 + static_cast<int>(std::lround(150 * std::cos(angle))),
        kTableCentre.y - kChipSize / 2 + static_cast<int>(std::lround(85 * std::sin(angle))));
}

void SpinningChip::OnDraw(CDC* pDC, CDC* pMemDC) {
    const CRect& r = GetRect();
    m_sprites.chip.DrawFrameTransparent(pDC, r.left, r.top, (m_age / 2) % kChipFrames, kSpriteKey,
                                        pMemDC);
}

}  // namespace demo
