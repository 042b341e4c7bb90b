// Changes made to scenes from inside their own passes, duplicates that end, objects shared by
// several scenes, and objects deleted behind a scene's back. Run under ASan: a pass that stood on
// a freed node or object, or a second delete, fails there.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "scene_probe.h"

namespace {

using ::testing::ElementsAre;

using SceneReentrancyTest = SceneTest;

// What a's OnUpdate does to the scene [a, b, c], and what the pass and the list then show.
struct UpdateCase {
    const char* name;
    std::function<void(CGameScene&, Probe* a, Probe* b, Probe* c, Probe* d)> act;
    std::vector<std::string> log;
    std::vector<const char*> listed;  // by name, after the pass
};

TEST_F(SceneReentrancyTest, ChangesMadeByAnObjectDuringItsUpdate) {
    const UpdateCase cases[] = {
        {"removes the next one",
         [](CGameScene& s, Probe*, Probe* b, Probe*, Probe*) { s.RemoveObject(b); },
         {"a.update", "c.update"},
         {"a", "c"}},
        {"removes itself, dead",
         [](CGameScene& s, Probe* a, Probe*, Probe*, Probe*) {
             a->SetAlive(false);
             s.RemoveObject(a);
         },
         {"a.update", "b.update", "c.update"},
         {"b", "c"}},
        {"ends a later one",
         [](CGameScene&, Probe*, Probe*, Probe* c, Probe*) { c->SetAlive(false); },
         {"a.update", "b.update", "c.update", "c.destroy", "c.deleted"},
         {"a", "b"}},
        {"appends one, visited in the same pass",
         [](CGameScene& s, Probe*, Probe*, Probe*, Probe* d) { s.AddObject(d); },
         {"a.update", "b.update", "c.update", "d.update"},
         {"a", "b", "c", "d"}},
        {"raises the next one to the top",
         [](CGameScene& s, Probe*, Probe* b, Probe*, Probe*) { s.BringToTop(b); },
         {"a.update", "c.update", "b.update"},
         {"a", "c", "b"}},
        {"raises itself: not visited again",
         [](CGameScene& s, Probe* a, Probe*, Probe*, Probe*) { s.BringToTop(a); },
         {"a.update", "b.update", "c.update"},
         {"b", "c", "a"}},
        {"adds one and raises the last one above it",
         [](CGameScene& s, Probe*, Probe*, Probe* c, Probe* d) {
             s.AddObject(d);
             s.BringToTop(c);
         },
         {"a.update", "b.update", "d.update", "c.update"},
         {"a", "b", "d", "c"}},
        {"raises itself and adds one",
         [](CGameScene& s, Probe* a, Probe*, Probe*, Probe* d) {
             s.BringToTop(a);
             s.AddObject(d);
         },
         {"a.update", "b.update", "c.update", "d.update"},
         {"b", "c", "a", "d"}},
        {"empties the scene by assignment",
         [](CGameScene& s, Probe*, Probe*, Probe*, Probe*) { s = CGameScene(); },
         {"a.update"},
         {}},
    };
    for (const UpdateCase& tc : cases) {
        Log().clear();
        Probe* a = Make("a");
        Probe* b = Make("b");
        Probe* c = Make("c");
        Probe* d = Make("d");
        std::map<CGameObject*, const char*> names{{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}};
        CGameScene scene;
        for (Probe* p : {a, b, c}) scene.AddObject(p);
        bool acted = false;
        a->onUpdate = [&](Probe&) {
            if (std::exchange(acted, true)) return;
            tc.act(scene, a, b, c, d);
        };
        scene.OnUpdate(0);
        EXPECT_EQ(Log(), tc.log) << tc.name;
        std::vector<std::string> listed;
        for (CGameObject* o : Listed(scene)) listed.push_back(names[o]);
        EXPECT_EQ(listed, std::vector<std::string>(tc.listed.begin(), tc.listed.end())) << tc.name;
        TearDown();
    }
}

// Objects that raise themselves every time they are called: each pass still calls each listed
// object once and ends. (A cap stops the raising in case it does not.)
TEST_F(SceneReentrancyTest, EachListingIsVisitedAtMostOncePerPass) {
    constexpr int kCap = 50;
    struct Case {
        const char* name;
        bool draw;
        std::function<void(CGameScene&, Probe& self)> act;
    };
    const Case cases[] = {
        {"raising itself in its update", false, [](CGameScene& s, Probe& p) { s.BringToTop(&p); }},
        {"raising itself in its draw", true, [](CGameScene& s, Probe& p) { s.BringToTop(&p); }},
    };
    for (const Case& c : cases) {
        CGameScene scene;
        Probe* a = Make("a");
        Probe* b = Make("b");
        int calls = 0;
        for (Probe* p : {a, b}) {
            Action act = [&](Probe& self) {
                if (++calls <= kCap) c.act(scene, self);
            };
            (c.draw ? p->onDraw : p->onUpdate) = act;
            scene.AddObject(p);
        }
        if (c.draw) {
            scene.OnDraw(nullptr, nullptr);
            EXPECT_THAT(Log(), ElementsAre("a.draw", "b.draw")) << c.name;
        } else {
            scene.OnUpdate(0);
            EXPECT_THAT(Log(), ElementsAre("a.update", "b.update")) << c.name;
        }
        TearDown();
        Log().clear();
    }
}

// An object that a's update adds, at (200, 0, 210, 10), is updated in the same pass and its area
// joins a's: a game that spawns a card from another object's update repaints it at once.
TEST_F(SceneReentrancyTest, AnObjectAddedDuringThePassIsUpdatedAndRepaintedInIt) {
    CGameScene scene;
    Probe* a = Make("a", {0, 0, 50, 10});
    Probe* after = Make("after");
    Probe* added = Make("added", {190, 0, 200, 10});
    added->onUpdate = [](Probe& self) { self.Move(10, 0); };
    a->onUpdate = [&](Probe&) {
        if (!scene.IsObjectExist(added)) scene.AddObject(added);
    };
    scene.AddObject(a);
    scene.AddObject(after);
    scene.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update", "after.update", "added.update"));
    EXPECT_EQ(scene.GetInvalidateRect(), CRect(0, 0, 210, 10));
    EXPECT_EQ(added->GetRect(), CRect(200, 0, 210, 10));
}

TEST_F(SceneReentrancyTest, AnObjectAppendedByTheLastOneWaitsForTheNextPass) {
    CGameScene scene;
    Probe* a = Make("a");
    Probe* late = Make("late");
    a->onUpdate = [&](Probe&) {
        if (!scene.IsObjectExist(late)) scene.AddObject(late);
    };
    scene.AddObject(a);
    scene.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update"));
    scene.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update", "a.update", "late.update"));
}

TEST_F(SceneReentrancyTest, AnObjectListedTwiceIsDeletedOnceAndNotVisitedAgain) {
    CGameScene scene;
    Probe* a = Make("a");
    Probe* b = Make("b");
    a->SetAlive(false);
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(a);
    scene.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update", "a.destroy", "a.deleted", "b.update"));
    EXPECT_THAT(Listed(scene), ElementsAre(b));
}

TEST_F(SceneReentrancyTest, AnObjectThatEndsInOneSceneLeavesItsCopiesAndOthers) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    CGameScene first;
    first.AddObject(a);
    first.AddObject(b);
    CGameScene copy(first);
    CGameScene unrelated;
    unrelated.AddObject(b);
    unrelated.AddObject(b);

    b->SetAlive(false);
    first.OnUpdate(0);
    EXPECT_FALSE(IsLive(b));
    EXPECT_THAT(Listed(copy), ElementsAre(a));
    EXPECT_THAT(Listed(unrelated), ElementsAre());
    copy.OnUpdate(0);
    copy.OnDraw(nullptr, nullptr);
    unrelated.OnUpdate(0);
}

TEST_F(SceneReentrancyTest, AnObjectDeletedByTheProgramIsForgottenByEveryScene) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    CGameScene scene;
    scene.AddObject(a);
    scene.AddObject(b);
    CGameScene copy = scene;
    delete a;
    EXPECT_THAT(Listed(scene), ElementsAre(b));
    EXPECT_THAT(Listed(copy), ElementsAre(b));
    scene.OnUpdate(0);
    copy.OnDraw(nullptr, nullptr);
}

TEST_F(SceneReentrancyTest, ANestedPassThatDeletesTheOuterPassesObjects) {
    // a's update runs the other scene's pass, which ends b (next in this pass) and a itself.
    Probe* a = Make("a", {0, 0, 5, 5});
    Probe* b = Make("b");
    Probe* c = Make("c");
    CGameScene outer;
    for (Probe* p : {a, b, c}) outer.AddObject(p);
    CGameScene inner;
    inner.AddObject(b);
    inner.AddObject(a);
    bool nested = false;
    a->onUpdate = [&](Probe& self) {
        if (std::exchange(nested, true)) return;
        self.SetAlive(false);
        b->SetAlive(false);
        inner.OnUpdate(0);
    };
    outer.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update", "b.update", "b.destroy", "b.deleted", "a.update",
                                   "a.destroy", "a.deleted", "c.update"));
    EXPECT_THAT(Listed(outer), ElementsAre(c));
    EXPECT_EQ(outer.GetInvalidateRect(), CRect(0, 0, 5, 5));  // a's area, noted before it went
}

TEST_F(SceneReentrancyTest, OnDestroyMayListItselfAgainOrDeleteItself) {
    CGameScene scene;
    CGameScene other;
    Probe* a = Make("a");
    Probe* b = Make("b");
    a->onDestroy = [&](Probe& self) {
        scene.AddObject(&self);
        other.BringToTop(&self);
    };
    b->onDestroy = [](Probe& self) { delete &self; };
    a->SetAlive(false);
    b->SetAlive(false);
    scene.AddObject(a);
    scene.AddObject(b);
    scene.OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update", "a.destroy", "a.deleted", "b.update", "b.destroy",
                                   "b.deleted"));
    EXPECT_THAT(Listed(scene), ElementsAre());
    EXPECT_THAT(Listed(other), ElementsAre());
}

// An ended object whose OnDestroy lists it again and runs an update pass that reaches it: that
// pass updates it but leaves its disposal to the one under way, which deletes it once.
TEST_F(SceneReentrancyTest, AnObjectBeingDisposedOfIsNotDisposedOfAgain) {
    struct Case {
        const char* name;
        bool otherScene;  // the nested pass is another scene's
    };
    for (const Case& c : {Case{"the same scene", false}, Case{"another scene", true}}) {
        CGameScene scene, other;
        CGameScene& again = c.otherScene ? other : scene;
        Probe* a = Make("a");
        a->SetAlive(false);
        bool once = false;  // a second disposal would otherwise recurse without end
        a->onDestroy = [&](Probe& self) {
            if (std::exchange(once, true)) return;
            again.AddObject(&self);
            again.OnUpdate(1);
        };
        scene.AddObject(a);
        scene.OnUpdate(0);
        EXPECT_THAT(Log(), ElementsAre("a.update", "a.destroy", "a.update", "a.deleted")) << c.name;
        EXPECT_THAT(Listed(scene), ElementsAre()) << c.name;
        EXPECT_THAT(Listed(other), ElementsAre()) << c.name;
        Log().clear();
    }
}

TEST_F(SceneReentrancyTest, ChangesMadeDuringTheDrawPass) {
    CGameScene scene;
    Probe* a = Make("a");
    Probe* b = Make("b");
    Probe* c = Make("c");
    Probe* d = Make("d");
    for (Probe* p : {a, b, c}) scene.AddObject(p);
    a->onDraw = [&](Probe&) {
        scene.RemoveObject(b);
        c->SetAlive(false);  // not drawn now, deleted by the next update
        scene.AddObject(d);  // drawn in this frame already
    };
    scene.OnDraw(nullptr, nullptr);
    EXPECT_THAT(Log(), ElementsAre("a.draw", "d.draw"));
    a->onDraw = nullptr;
    scene.OnUpdate(0);
    EXPECT_THAT(Listed(scene), ElementsAre(a, d));
    EXPECT_FALSE(IsLive(c));
    Log().clear();
    scene.OnDraw(nullptr, nullptr);
    EXPECT_THAT(Log(), ElementsAre("a.draw", "d.draw"));
}

TEST_F(SceneReentrancyTest, AFrameHookMayChangeTheList) {
    struct AddingScene : CGameScene {
        CGameObject* toAdd = nullptr;
        void OnFrameStart(CDC*, CDC*) override { AddObject(std::exchange(toAdd, nullptr)); }
    } scene;
    scene.toAdd = Make("a");
    scene.OnDraw(nullptr, nullptr);
    EXPECT_THAT(Log(), ElementsAre("a.draw"));
}

TEST_F(SceneReentrancyTest, ASceneDestroyedDuringItsOwnPassEndsThePass) {
    auto scene = std::make_unique<CGameScene>();
    Probe* a = Make("a");
    Probe* b = Make("b");
    scene->AddObject(a);
    scene->AddObject(b);
    a->onUpdate = [&](Probe&) { scene.reset(); };
    scene->OnUpdate(0);
    EXPECT_THAT(Log(), ElementsAre("a.update"));

    scene = std::make_unique<CGameScene>();
    scene->AddObject(a);
    scene->AddObject(b);
    a->onUpdate = nullptr;
    a->onDraw = [&](Probe&) { scene.reset(); };
    Log().clear();
    CGameScene* raw = scene.get();
    raw->OnDraw(nullptr, nullptr);
    EXPECT_THAT(Log(), ElementsAre("a.draw"));
}

}  // namespace
