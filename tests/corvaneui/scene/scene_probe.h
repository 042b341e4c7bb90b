#pragma once
// A game object that logs every call made to it ("a.update", "a.draw", "a.destroy",
// "a.deleted") and runs an optional action in each, and a fixture that makes probes and deletes
// at the end whichever the scenes did not, so that a leak or a second delete shows under ASan.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/CGameScene.h>

class Probe;
using Action = std::function<void(Probe&)>;

struct ProbeWorld {
    std::vector<std::string> log;
    std::set<Probe*> live;
};

class Probe : public CGameObject {
public:
    Probe(std::string name, ProbeWorld& world) : name_(std::move(name)), world_(world) {
        world_.live.insert(this);
    }
    ~Probe() override {
        world_.log.push_back(name_ + ".deleted");
        world_.live.erase(this);
    }

    void OnUpdate(UINT nParam) override {
        lastParam = nParam;
        world_.log.push_back(name_ + ".update");
        Run(onUpdate);
    }
    void OnDraw(CDC* pDC, CDC* pMemDC) override {
        lastDC = pDC;
        lastMemDC = pMemDC;
        world_.log.push_back(name_ + ".draw");
        Run(onDraw);
    }
    void OnDestroy() override {
        world_.log.push_back(name_ + ".destroy");
        Run(onDestroy);
    }

    Action onUpdate, onDraw, onDestroy;
    UINT lastParam = 0;
    CDC* lastDC = nullptr;
    CDC* lastMemDC = nullptr;

private:
    // From a copy: the action may delete this probe, and with it the original.
    void Run(const Action& action) {
        if (Action copy = action) copy(*this);
    }

    std::string name_;
    ProbeWorld& world_;
};

class SceneTest : public ::testing::Test {
protected:
    Probe* Make(const std::string& name) { return new Probe(name, world_); }
    Probe* Make(const std::string& name, RECT rect) {
        Probe* p = Make(name);
        p->SetRect(&rect);
        return p;
    }
    std::vector<std::string>& Log() { return world_.log; }
    bool IsLive(Probe* p) const { return world_.live.count(p) != 0; }

    void TearDown() override {
        const std::set<Probe*> remaining = world_.live;
        for (Probe* p : remaining) delete p;
    }

    ProbeWorld world_;
};

// Rectangles in failure messages as their four coordinates.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// The scene's objects from front to back.
inline std::vector<CGameObject*> Listed(CGameScene& scene) {
    return {scene.GetEnumerator(), scene.GetEnumeratorEnd()};
}
