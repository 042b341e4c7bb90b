// CGameObject's geometry and flags, without a device context.
#include <gtest/gtest.h>

#include "scene_probe.h"

namespace {

using GameObjectTest = SceneTest;

TEST_F(GameObjectTest, NewObjectIsEmptyAliveVisibleAndRedrawn) {
    Probe* p = Make("a");
    EXPECT_EQ(p->GetRect(), CRect(0, 0, 0, 0));
    EXPECT_TRUE(p->IsAlive());
    EXPECT_TRUE(p->NeedRedraw());
    EXPECT_TRUE(p->IsVisible(nullptr));
    for (POINT pt : {POINT{0, 0}, POINT{-1, -1}, POINT{1, 1}}) {
        EXPECT_FALSE(p->IsHit(&pt)) << pt.x << "," << pt.y;
    }
}

TEST_F(GameObjectTest, HitTakesLeftAndTopEdgesButNotRightAndBottom) {
    Probe* p = Make("a", {10, 20, 30, 40});
    struct Case {
        POINT pt;
        bool hit;
    } cases[] = {
        {{10, 20}, true},  {{29, 39}, true}, {{10, 39}, true},  {{30, 20}, false},
        {{10, 40}, false}, {{9, 25}, false}, {{15, 19}, false},
    };
    for (Case c : cases) {
        EXPECT_EQ(p->IsHit(&c.pt), c.hit) << c.pt.x << "," << c.pt.y;
    }
    EXPECT_FALSE(p->IsHit(nullptr));
}

TEST_F(GameObjectTest, SetPositionKeepsSizeAndMoveShifts) {
    Probe* p = Make("a", {5, 5, 15, 25});
    p->SetPosition(100, 50);
    EXPECT_EQ(p->GetRect(), CRect(100, 50, 110, 70));
    p->Move(-10, 3);
    EXPECT_EQ(p->GetRect(), CRect(90, 53, 100, 73));
    p->SetRect(nullptr);
    EXPECT_EQ(p->GetRect(), CRect(90, 53, 100, 73));
}

TEST_F(GameObjectTest, PositionsWrapInsteadOfOverflowing) {
    Probe* p = Make("a", {0, 0, 10, 10});
    p->SetPosition(0x7FFFFFFF, 0);
    EXPECT_EQ(p->GetRect().right, static_cast<LONG>(0x80000009u));
    p->Move(1, 0);
    EXPECT_EQ(p->GetRect().left, static_cast<LONG>(0x80000000u));
}

TEST_F(GameObjectTest, VisibleFlagAloneDecidesWithoutAContext) {
    Probe* p = Make("a", {0, 0, 10, 10});
    p->SetAlive(false);
    EXPECT_TRUE(p->IsVisible(nullptr));
    p->SetVisible(false);
    EXPECT_FALSE(p->IsVisible(nullptr));
}

TEST_F(GameObjectTest, CopiesKeepRectangleAndAllFlagsButNoScene) {
    Probe* p = Make("a", {1, 2, 3, 4});
    p->SetAlive(false);
    p->SetRedraw(false);
    CGameScene scene;
    scene.AddObject(p);

    Probe* copy = Make("b");
    static_cast<CGameObject&>(*copy) = *p;
    EXPECT_EQ(copy->GetRect(), CRect(1, 2, 3, 4));
    EXPECT_FALSE(copy->IsAlive());
    EXPECT_FALSE(copy->NeedRedraw());
    EXPECT_TRUE(copy->IsVisible(nullptr));
    EXPECT_FALSE(scene.IsObjectExist(copy));
}

}  // namespace
