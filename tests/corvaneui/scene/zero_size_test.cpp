// An object of no width or no height inside the clip shows no pixel: it is not visible and the
// draw pass leaves it out.
#include <gtest/gtest.h>

#include <platform/afx/afx_gdi.h>

#include "scene_probe.h"

namespace {

using ::testing::ElementsAre;

TEST_F(SceneTest, AZeroSizeObjectIsNotDrawn) {
    CDC dc;
    CBitmap bitmap;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateBitmap(100, 50, 1, 32, nullptr));
    CBitmap* previous = dc.SelectObject(&bitmap);
    dc.IntersectClipRect(10, 10, 50, 30);

    CGameScene scene;
    Probe* point = Make("point", {20, 20, 20, 20});
    Probe* line = Make("line", {20, 20, 40, 20});
    Probe* column = Make("column", {20, 20, 20, 40});
    Probe* chip = Make("chip", {20, 20, 21, 21});
    for (Probe* p : {point, line, column, chip}) scene.AddObject(p);
    for (Probe* p : {point, line, column}) EXPECT_FALSE(p->IsVisible(&dc));
    CDC memDC;
    scene.OnDraw(&dc, &memDC);
    EXPECT_THAT(Log(), ElementsAre("chip.draw"));
    dc.SelectObject(previous);
}

}  // namespace
