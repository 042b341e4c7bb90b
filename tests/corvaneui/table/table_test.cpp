// CGTable: seats, the lock that follows its seat, the whole-table questions, bounds, the answers
// for seats outside the table, and copies that share one seat array.
#include <gtest/gtest.h>

#include <corvaneui/table/CGTable.h>
#include <corvaneui/table/CPlayer.h>

namespace {

class Table : public CGTable {
public:
    void OnDraw(CDC*, CDC*) override {}
    void OnUpdate(UINT) override {}
    BYTE LockSeat() const { return m_byLockSeat; }
};

class TableTest : public ::testing::Test {
protected:
    TableTest() { table.Create(7, 4); }
    Table table;
    CPlayer p, q;
};

TEST(TableNotCreatedTest, HasNoSeatsAndRefusesEverySeatOperation) {
    Table t;
    CPlayer p;
    EXPECT_EQ(t.GetSeatCount(), 0u);
    EXPECT_EQ(t.GetId(), 0u);
    EXPECT_FALSE(t.IsLock());
    EXPECT_EQ(t.LockSeat(), kNoLockSeat);
    EXPECT_EQ(t.GetPlayer(0), nullptr);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsTableEmpty(nullptr));
    EXPECT_FALSE(t.TakeSeat(0, &p, 1));
    EXPECT_FALSE(t.IsLock());  // a seat that does not exist takes no lock
    EXPECT_EQ(t.LeaveSeat(0), nullptr);
}

TEST_F(TableTest, SeatsAreTakenOnceAndKeepTheirPlayer) {
    EXPECT_EQ(table.GetId(), 7u);
    EXPECT_EQ(table.GetSeatCount(), 4u);
    EXPECT_TRUE(table.TakeSeat(2, &p, 0));
    EXPECT_FALSE(table.TakeSeat(2, &q, 0));
    EXPECT_EQ(table.GetPlayer(2), &p);
    EXPECT_FALSE(table.TakeSeat(0, nullptr, 0));
    EXPECT_EQ(table.GetPlayer(0), nullptr);
    EXPECT_EQ(table.LeaveSeat(2), &p);
    EXPECT_EQ(table.LeaveSeat(2), nullptr);
    EXPECT_FALSE(table.IsLock());
}

TEST_F(TableTest, SeatsOutsideTheTableTouchNothing) {
    table.Lock(1);
    for (UINT seat : {4u, 5u, 255u, 256u + 1u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(table.TakeSeat(seat, &p, 1)) << seat;
        EXPECT_EQ(table.LeaveSeat(seat), nullptr) << seat;
        EXPECT_EQ(table.LockSeat(), 1) << seat;
        EXPECT_TRUE(table.IsLock()) << seat;
    }
    EXPECT_EQ(table.GetPlayer(4), nullptr);
    EXPECT_EQ(table.GetPlayer(255), nullptr);
    EXPECT_TRUE(table.IsTableEmpty(nullptr));
}

TEST_F(TableTest, TheLockFollowsItsSeat) {
    ASSERT_TRUE(table.TakeSeat(1, &p, 0));
    EXPECT_FALSE(table.TakeSeat(1, &q, 1));  // taken, yet the lock is taken with it
    EXPECT_TRUE(table.IsLock());
    EXPECT_EQ(table.LockSeat(), 1);

    ASSERT_TRUE(table.TakeSeat(3, &q, 0));
    EXPECT_EQ(table.LeaveSeat(3), &q);  // another seat: the lock stays
    EXPECT_TRUE(table.IsLock());
    EXPECT_EQ(table.LeaveSeat(1), &p);
    EXPECT_FALSE(table.IsLock());
    EXPECT_EQ(table.LockSeat(), kNoLockSeat);

    table.Lock(2);  // leaving the free lock seat still releases the lock
    EXPECT_EQ(table.LeaveSeat(2), nullptr);
    EXPECT_FALSE(table.IsLock());
}

TEST_F(TableTest, LockStoresTheSeatModulo256) {
    struct Case {
        int seat;
        BYTE stored;
    } cases[] = {{0, 0}, {3, 3}, {300, 44}, {-1, 255}, {256, 0}};
    for (Case c : cases) {
        table.Lock(c.seat);
        EXPECT_TRUE(table.IsLock()) << c.seat;
        EXPECT_EQ(table.LockSeat(), c.stored) << c.seat;
    }
}

TEST_F(TableTest, EmptyExceptOnePlayerAndPlayingByState) {
    EXPECT_TRUE(table.IsTableEmpty(nullptr));
    table.TakeSeat(0, &p, 0);
    table.TakeSeat(3, &p, 0);
    EXPECT_TRUE(table.IsTableEmpty(&p));
    EXPECT_FALSE(table.IsTableEmpty(nullptr));
    table.TakeSeat(1, &q, 0);
    EXPECT_FALSE(table.IsTableEmpty(&p));

    for (BYTE state : {0, 1, 3, 255}) {
        q.m_byState = state;
        EXPECT_FALSE(table.IsPlaying()) << int(state);
    }
    q.m_byState = kPlayerStatePlaying;
    EXPECT_TRUE(table.IsPlaying());
    table.LeaveSeat(1);
    EXPECT_FALSE(table.IsPlaying());
}

TEST_F(TableTest, DestroyDropsTheSeatsButKeepsTheLock) {
    table.TakeSeat(1, &p, 1);
    table.Destroy();
    EXPECT_EQ(table.GetSeatCount(), 0u);
    EXPECT_EQ(table.GetId(), 0u);
    EXPECT_TRUE(table.IsLock());
    EXPECT_EQ(table.GetPlayer(1), nullptr);
    EXPECT_EQ(table.LeaveSeat(1), nullptr);

    table.Create(9, 2);  // a new table starts free; the earlier array is gone (LeakSanitizer)
    table.Create(10, 3);
    EXPECT_EQ(table.GetId(), 10u);
    EXPECT_EQ(table.GetSeatCount(), 3u);
    EXPECT_TRUE(table.IsLock());
    EXPECT_TRUE(table.IsTableEmpty(nullptr));
}

TEST_F(TableTest, CopiesShareOneSeatArrayThatOutlivesEitherTable) {
    table.SetPosition(1, 2, 3, 4);
    table.Lock(2);
    auto copy = std::make_unique<Table>(table);
    EXPECT_EQ(copy->GetId(), 7u);
    EXPECT_EQ(copy->GetBounds(), CRect(1, 2, 4, 6));
    EXPECT_TRUE(copy->IsLock());

    ASSERT_TRUE(copy->TakeSeat(0, &p, 0));
    EXPECT_EQ(table.GetPlayer(0), &p);

    Table assigned;
    assigned = table;
    table.Destroy();  // the copies keep the seats
    EXPECT_EQ(copy->GetPlayer(0), &p);
    copy.reset();
    EXPECT_EQ(assigned.GetPlayer(0), &p);
    EXPECT_EQ(assigned.LeaveSeat(0), &p);
}

TEST(TableBoundsTest, HitAndVisibilityTests) {
    Table t;
    t.SetPosition(0, 0, 100, 50);
    EXPECT_EQ(t.GetBounds(), CRect(0, 0, 100, 50));
    struct HitCase {
        POINT pt;
        bool hit;
    } hits[] = {
        {{99, 49}, true}, {{0, 0}, true}, {{100, 10}, false}, {{10, 50}, false}, {{-1, 0}, false}};
    for (HitCase c : hits) EXPECT_EQ(t.IsHit(&c.pt), c.hit) << c.pt.x << "," << c.pt.y;
    EXPECT_FALSE(t.IsHit(nullptr));

    struct VisibleCase {
        RECT rect;
        bool visible;
    } rects[] = {{{100, 0, 200, 50}, false},
                 {{99, 0, 200, 50}, true},
                 {{0, 50, 10, 60}, false},
                 {{10, 10, 10, 20}, false},
                 {{-50, -50, 500, 500}, true}};
    for (VisibleCase c : rects) {
        EXPECT_EQ(t.IsVisible(&c.rect), c.visible)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    EXPECT_FALSE(t.IsVisible(nullptr));
}

}  // namespace
