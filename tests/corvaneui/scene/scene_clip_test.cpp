// Visibility in a device context: the object's IsVisible and the draw pass against a memory
// context whose clip is (0, 0, 50, 50).
#include <gtest/gtest.h>

#include <platform/afx/afx_gdi.h>

#include "scene_probe.h"

namespace {

using ::testing::ElementsAre;

class SceneClipTest : public SceneTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateBitmap(100, 100, 1, 32, nullptr));
        previous = dc.SelectObject(&bitmap);
        ASSERT_NE(previous, nullptr);
        dc.IntersectClipRect(0, 0, 50, 50);
    }
    void TearDown() override {
        dc.SelectObject(previous);
        SceneTest::TearDown();
    }

    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
};

TEST_F(SceneClipTest, AnObjectIsVisibleWhenSomePartLiesInTheClip) {
    struct Case {
        RECT rect;
        bool visibleFlag;
        bool visible;
    } cases[] = {
        {{10, 10, 20, 20}, true, true},         {{40, 40, 60, 60}, true, true},
        {{50, 0, 60, 10}, true, false},         {{0, 50, 10, 60}, true, false},
        {{60, 60, 70, 70}, true, false},        {{10, 10, 20, 20}, false, false},
        {{-100, -100, 500, 500}, false, false},
    };
    for (const Case& c : cases) {
        Probe* p = Make("p", c.rect);
        p->SetVisible(c.visibleFlag);
        EXPECT_EQ(p->IsVisible(&dc), c.visible)
            << c.rect.left << "," << c.rect.top << " flag " << c.visibleFlag;
    }
}

TEST_F(SceneClipTest, TheDrawPassDrawsOnlyWhatTheContextShows) {
    CGameScene scene;
    Probe* inside = Make("inside", {10, 10, 20, 20});
    Probe* outside = Make("outside", {60, 60, 70, 70});
    Probe* deadInside = Make("dead", {10, 10, 20, 20});
    deadInside->SetAlive(false);
    for (Probe* p : {inside, outside, deadInside}) scene.AddObject(p);
    CDC memDC;
    scene.OnDraw(&dc, &memDC);
    EXPECT_THAT(Log(), ElementsAre("inside.draw"));
    EXPECT_EQ(inside->lastDC, &dc);
    EXPECT_EQ(inside->lastMemDC, &memDC);
}

}  // namespace
