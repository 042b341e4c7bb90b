#pragma once
// The game objects of the card-table scene, from the bottom up: the table view (background,
// banner, the table with its players), the dealer (invisible: it puts new cards into the
// scene), the cards flying from the dealer to the seats, and chips circling the table.
//
// Cards and chips are made with new and end themselves (alive flag clear); the scene deletes
// them. The table view and the dealer belong to the scene step.
#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/CGameScene.h>

#include "card_table.h"
#include "table_sprites.h"

namespace demo {

class TableView final : public CGameObject {
public:
    TableView(TableSprites& sprites, CardTable& table);
    // The seats changed: the next update repaints the whole view.
    void MarkSeatsChanged() { m_seatsChanged = true; }

    void OnDestroy() override {}
    void OnDraw(CDC* pDC, CDC* pMemDC) override;
    void OnUpdate(UINT nParam) override;

private:
    TableSprites& m_sprites;
    CardTable& m_table;
    bool m_seatsChanged = true;  // the first frame draws everything
};

// Counts what the scene did with the cards, for the step's report.
struct DealCounts {
    int dealt = 0;
    int disposed = 0;  // cards the scene deleted after they ended
};

class Dealer final : public CGameObject {
public:
    Dealer(TableSprites& sprites, CGameScene& scene, CardTable& table, DealCounts& counts);

    void OnDestroy() override {}
    void OnDraw(CDC*, CDC*) override {}
    void OnUpdate(UINT nParam) override;

private:
    TableSprites& m_sprites;
    CGameScene& m_scene;
    CardTable& m_table;
    DealCounts& m_counts;
    int m_nextSeat = 0;
};

class FlyingCard final : public CGameObject {
public:
    FlyingCard(TableSprites& sprites, DealCounts& counts, POINT from, POINT to, int face);

    void OnDestroy() override { ++m_counts.disposed; }
    void OnDraw(CDC* pDC, CDC* pMemDC) override;
    void OnUpdate(UINT nParam) override;

private:
    TableSprites& m_sprites;
    DealCounts& m_counts;
    POINT m_from, m_to;
    int m_face;
    int m_age = 0;
};

class SpinningChip final : public CGameObject {
public:
    SpinningChip(TableSprites& sprites, int phase, int lifetime);

    void OnDestroy() override {}
    void OnDraw(CDC* pDC, CDC* pMemDC) override;
    void OnUpdate(UINT nParam) override;

private:
    TableSprites& m_sprites;
    int m_phase;
    int m_lifetime;
    int m_age = 0;
};

}  // namespace demo
