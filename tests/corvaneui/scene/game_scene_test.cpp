// CGameScene's passes and list operations, without re-entrancy.
#include <gtest/gtest.h>

#include <functional>

#include "scene_probe.h"

namespace {

using ::testing::ElementsAre;

using GameSceneTest = SceneTest;

// Records the frame hooks into the probes' log.
class HookedScene : public CGameScene {
public:
    explicit HookedScene(std::vector<std::string>& log) : log_(log) {}
    void OnFrameStart(CDC* pDC, CDC* pMemDC) override {
        log_.push_back("start");
        startArgs = {pDC, pMemDC};
    }
    void OnFrameEnd(CDC* pDC, CDC* pMemDC) override {
        log_.push_back("end");
        endArgs = {pDC, pMemDC};
    }
    std::pair<CDC*, CDC*> startArgs, endArgs;

private:
    std::vector<std::string>& log_;
};

CDC* FakeDC(std::uintptr_t n) {
    return reinterpret_cast<CDC*>(n);
}

TEST_F(GameSceneTest, EmptySceneRunsBothHooksAndLeavesNothingToRepaint) {
    HookedScene scene(Log());
    scene.OnDraw(nullptr, FakeDC(8));
    EXPECT_THAT(Log(), ElementsAre("start", "end"));
    EXPECT_EQ(scene.startArgs.second, FakeDC(8));
    EXPECT_EQ(scene.endArgs.second, FakeDC(8));
    EXPECT_TRUE(scene.GetInvalidateRect().IsRectNull());
    scene.OnUpdate(0);
    EXPECT_TRUE(scene.GetInvalidateRect().IsRectNull());
    EXPECT_EQ(scene.GetEnumerator(), scene.GetEnumeratorEnd());
}

TEST_F(GameSceneTest, UpdateVisitsAllInOrderAndDisposesOfThoseThatEnd) {
    CGameScene scene;
    Probe* a = Make("a");
    Probe* b = Make("b");
    Probe* c = Make("c");
    b->onUpdate = [](Probe& self) { self.SetAlive(false); };
    c->SetAlive(false);  // ended from outside: one last update all the same
    c->SetVisible(false);
    for (Probe* p : {a, b, c}) scene.AddObject(p);

    scene.OnUpdate(42);
    EXPECT_THAT(Log(), ElementsAre("a.update", "b.update", "b.destroy", "b.deleted", "c.update",
                                   "c.destroy", "c.deleted"));
    EXPECT_EQ(a->lastParam, 42u);
    EXPECT_THAT(Listed(scene), ElementsAre(a));
}

TEST_F(GameSceneTest, InvalidateRectGathersRedrawnAreasBeforeAndAfter) {
    struct Mover {
        RECT from;
        int dx;
        bool redraw;
        bool alive;
    };
    struct Case {
        const char* name;
        std::vector<Mover> movers;
        CRect expected;
    } cases[] = {
        {"moved, redrawn", {{{0, 0, 10, 10}, 20, true, true}}, {0, 0, 30, 10}},
        {"moved, not redrawn", {{{0, 0, 10, 10}, 20, false, true}}, {0, 0, 0, 0}},
        {"empty rectangle", {{{5, 5, 5, 9}, 20, true, true}}, {0, 0, 0, 0}},
        {"ended, redrawn", {{{0, 0, 10, 10}, 0, true, false}}, {0, 0, 10, 10}},
        // Its pixels go with it, whatever its flag says.
        {"ended, not redrawn", {{{0, 0, 10, 10}, 0, false, false}}, {0, 0, 10, 10}},
        {"two objects",
         {{{0, 0, 10, 10}, 5, true, true}, {{50, 60, 70, 80}, 0, true, true}},
         {0, 0, 70, 80}},
    };
    for (const Case& c : cases) {
        CGameScene scene;
        for (const Mover& m : c.movers) {
            Probe* p = Make(c.name, m.from);
            p->SetRedraw(m.redraw);
            p->onUpdate = [m](Probe& self) {
                self.Move(m.dx, 0);
                self.SetAlive(m.alive);
            };
            scene.AddObject(p);
        }
        scene.OnUpdate(0);
        EXPECT_EQ(scene.GetInvalidateRect(), c.expected) << c.name;
    }
}

// b was drawn at (20, 0, 30, 10); then something happens to it, and the next update must repaint
// where it was drawn and where it will be, whoever moved it, and where it was drawn when it is
// gone from the scene, whatever its redraw flag.
TEST_F(GameSceneTest, InvalidateRectCoversWhereAnObjectWasDrawnAndWillBe) {
    using Change = std::function<void(CGameScene & scene, Probe & b)>;
    struct Case {
        const char* name;
        bool redraw;
        Change beforeThePass;
        Change byTheFirstObject;  // in a's update, before b's turn
        CRect expected;
    };
    const Case cases[] = {
        {"moved by an earlier object",
         true,
         nullptr,
         [](CGameScene&, Probe& b) { b.Move(40, 0); },
         {20, 0, 70, 10}},
        {"moved by the program after drawing",
         true,
         [](CGameScene&, Probe& b) { b.SetPosition(60, 0); },
         nullptr,
         {20, 0, 70, 10}},
        {"ended, not redrawn",
         false,
         [](CGameScene&, Probe& b) { b.SetAlive(false); },
         nullptr,
         {20, 0, 30, 10}},
        {"ended and moved, not redrawn",
         false,
         nullptr,
         [](CGameScene&, Probe& b) {
             b.Move(40, 0);
             b.SetAlive(false);
         },
         {20, 0, 70, 10}},
        {"deleted by an earlier object",
         true,
         nullptr,
         [](CGameScene&, Probe& b) { delete &b; },
         {20, 0, 30, 10}},
        {"removed by an earlier object, not redrawn",
         false,
         nullptr,
         [](CGameScene& scene, Probe& b) { scene.RemoveObject(&b); },
         {20, 0, 30, 10}},
        {"removed by the program after drawing, not redrawn",
         false,
         [](CGameScene& scene, Probe& b) { scene.RemoveObject(&b); },
         nullptr,
         {20, 0, 30, 10}},
        {"deleted by the program after drawing",
         true,
         [](CGameScene&, Probe& b) { delete &b; },
         nullptr,
         {20, 0, 30, 10}},
        {"dropped by an assignment to the scene, not redrawn",
         false,
         [](CGameScene& scene, Probe&) { scene = CGameScene(); },
         nullptr,
         {20, 0, 30, 10}},
        {"not redrawn, staying", false, nullptr, nullptr, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CGameScene scene;
        Probe* a = Make("a");  // an empty rectangle: adds nothing itself
        Probe* b = Make("b", {20, 0, 30, 10});
        b->SetRedraw(c.redraw);
        scene.AddObject(a);
        scene.AddObject(b);
        scene.OnDraw(nullptr, nullptr);
        if (c.beforeThePass) c.beforeThePass(scene, *b);
        if (c.byTheFirstObject) a->onUpdate = [&](Probe&) { c.byTheFirstObject(scene, *b); };
        scene.OnUpdate(0);
        EXPECT_EQ(scene.GetInvalidateRect(), c.expected) << c.name;
        if (!c.redraw) {
            a->onUpdate = nullptr;
            scene.OnUpdate(0);  // repainted once: the pass after adds it no more
            EXPECT_TRUE(scene.GetInvalidateRect().IsRectNull()) << c.name;
        }
        TearDown();
    }
}

// A copy of a scene that lists an object which ends in the other one repaints where it was
// drawn at its own next update.
TEST_F(GameSceneTest, AnObjectEndingInAnotherSceneIsRepaintedInACopy) {
    CGameScene scene;
    Probe* b = Make("b", {20, 0, 30, 10});
    b->SetRedraw(false);
    scene.AddObject(b);
    CGameScene copy(scene);
    copy.OnDraw(nullptr, nullptr);
    b->SetAlive(false);
    scene.OnUpdate(0);
    EXPECT_FALSE(IsLive(b));
    copy.OnUpdate(0);
    EXPECT_EQ(copy.GetInvalidateRect(), CRect(20, 0, 30, 10));
}

TEST_F(GameSceneTest, EachUpdateStartsFromAnEmptyInvalidateRect) {
    CGameScene scene;
    Probe* p = Make("a", {0, 0, 10, 10});
    scene.AddObject(p);
    scene.OnUpdate(0);
    EXPECT_EQ(scene.GetInvalidateRect(), CRect(0, 0, 10, 10));
    p->SetRedraw(false);
    scene.OnUpdate(0);
    EXPECT_TRUE(scene.GetInvalidateRect().IsRectNull());
    EXPECT_FALSE(p->NeedRedraw());  // the scene never sets or clears the flag
}

TEST_F(GameSceneTest, DrawSkipsDeadAndHiddenObjectsAndPassesContextsThrough) {
    HookedScene scene(Log());
    Probe* shown = Make("shown");
    Probe* dead = Make("dead");
    Probe* hidden = Make("hidden");
    dead->SetAlive(false);
    hidden->SetVisible(false);
    for (Probe* p : {shown, dead, hidden}) scene.AddObject(p);

    scene.OnDraw(nullptr, FakeDC(16));
    EXPECT_THAT(Log(), ElementsAre("start", "shown.draw", "end"));
    EXPECT_EQ(shown->lastDC, nullptr);
    EXPECT_EQ(shown->lastMemDC, FakeDC(16));

    Log().clear();
    scene.OnUpdate(0);  // the hidden one is still updated; the dead one ends
    EXPECT_THAT(Log(), ElementsAre("shown.update", "dead.update", "dead.destroy", "dead.deleted",
                                   "hidden.update"));
}

TEST_F(GameSceneTest, DuplicatesAreVisitedTwiceAndRemovedOrRaisedTogether) {
    CGameScene scene;
    Probe* a = Make("a");
    Probe* b = Make("b");
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(a);
    scene.OnUpdate(0);
    scene.OnDraw(nullptr, nullptr);
    EXPECT_THAT(Log(),
                ElementsAre("a.update", "b.update", "a.update", "a.draw", "b.draw", "a.draw"));

    scene.AddObject(b);
    scene.BringToTop(a);
    EXPECT_THAT(Listed(scene), ElementsAre(b, b, a));
    scene.RemoveObject(b);
    EXPECT_THAT(Listed(scene), ElementsAre(a));
    EXPECT_FALSE(scene.IsObjectExist(b));
    EXPECT_TRUE(IsLive(b));  // removing deletes nothing
}

TEST_F(GameSceneTest, BringToTopAddsAnUnlistedObjectAndNullIsNeverListed) {
    CGameScene scene;
    Probe* a = Make("a");
    EXPECT_FALSE(scene.IsObjectExist(a));
    scene.BringToTop(a);
    EXPECT_TRUE(scene.IsObjectExist(a));
    scene.RemoveObject(Make("absent"));

    scene.AddObject(nullptr);
    scene.BringToTop(nullptr);
    EXPECT_THAT(Listed(scene), ElementsAre(a));
    scene.OnUpdate(0);
    scene.OnDraw(nullptr, nullptr);
}

TEST_F(GameSceneTest, DestroyingAScenesDeletesNothing) {
    Probe* a = Make("a");
    a->SetAlive(false);
    {
        CGameScene scene;
        scene.AddObject(a);
    }
    EXPECT_TRUE(IsLive(a));
    EXPECT_TRUE(Log().empty());  // neither OnDestroy nor a delete
}

TEST_F(GameSceneTest, CopiesListTheSameObjectsAndAssignmentReplacesTheList) {
    CGameScene source;
    Probe* a = Make("a", {0, 0, 4, 4});
    Probe* b = Make("b");
    source.AddObject(a);
    source.AddObject(b);
    source.OnUpdate(0);

    CGameScene copy(source);
    EXPECT_THAT(Listed(copy), ElementsAre(a, b));
    EXPECT_EQ(copy.GetInvalidateRect(), CRect(0, 0, 4, 4));

    CGameScene other;
    Probe* c = Make("c");
    other.AddObject(c);
    other = source;
    EXPECT_THAT(Listed(other), ElementsAre(a, b));
    EXPECT_EQ(other.GetInvalidateRect(), CRect(0, 0, 4, 4));
    EXPECT_TRUE(IsLive(c));

    CGameScene& self = other;
    other = self;
    EXPECT_THAT(Listed(other), ElementsAre(a, b));
}

}  // namespace
