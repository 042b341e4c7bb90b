#pragma once
// The update and draw passes under way on this thread, innermost first, and the objects being
// disposed of. A pass stands on a node of its scene's list and has noted the node that follows
// it; whatever adds, unlinks or moves a node, destroys a scene or deletes an object first tells
// the passes concerned, so that no pass ever reads a freed node or object, visits a listing
// twice or disposes of an object twice. Internal to the library.
#include <limits>
#include <list>
#include <memory>
#include <unordered_set>

#include <platform/base/geometry.h>

class CGameObject;
class CGameScene;

namespace corvaneui::scene {

using Node = std::list<CGameObject*>::iterator;

// The union of rectangles, gathered in locals (empty ones are left out, as UnionRect does).
struct Bounds {
    static constexpr LONG kLeast = std::numeric_limits<LONG>::min();
    static constexpr LONG kMost = std::numeric_limits<LONG>::max();
    LONG left = kMost, top = kMost, right = kLeast, bottom = kLeast;

    void Add(const RECT& r) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        left = r.left < left ? r.left : left;
        top = r.top < top ? r.top : top;
        right = r.right > right ? r.right : right;
        bottom = r.bottom > bottom ? r.bottom : bottom;
    }
    void Add(const Bounds& other) {
        if (other.right <= other.left) return;
        Add(RECT{other.left, other.top, other.right, other.bottom});
    }
    RECT Rect() const { return right > left ? RECT{left, top, right, bottom} : RECT{0, 0, 0, 0}; }
};

struct PassCursor {
    CGameScene* scene = nullptr;
    bool update = false;            // an update pass (a draw pass otherwise)
    bool started = false;           // walking the list (the draw pass's frame hooks are outside)
    Node current{};                 // the node being called, while onCurrent
    bool onCurrent = false;         // a node is being called and still holds its object here
    Node next{};                    // noted before the call: where the walk goes on after it
    CGameObject* object = nullptr;  // the object being updated; null once it is deleted
    bool sceneGone = false;         // the scene was destroyed: the pass must not touch it
    bool changed = false;           // any of the above changed since the pass last looked
    // The listings still to visit, once a node moved during the walk: until then every node
    // from `next` on is one, and a moved node could come round again. Listings added after it
    // exists join it.
    std::unique_ptr<std::unordered_set<const void*>> pending;
    // Areas the walk does not see: of objects that left the scene during the pass, and of
    // nested update passes of the same scene.
    Bounds extra;
    PassCursor* outer = nullptr;
};

// The innermost pass of this thread, or null.
PassCursor* InnermostPass();

// Pushes a pass for its lifetime.
class PassScope {
public:
    PassScope(CGameScene* scene, bool update);
    ~PassScope();
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    PassCursor cursor;
};

// An object whose OnDestroy is running, from Dispose until its deletion.
struct Disposal {
    CGameObject* object = nullptr;
    bool deleted = false;  // OnDestroy deleted it
    Disposal* outer = nullptr;
};

// The innermost disposal of this thread, or null.
Disposal* InnermostDisposal();

// Pushes a disposal for its lifetime.
class DisposalScope {
public:
    explicit DisposalScope(CGameObject* object);
    ~DisposalScope();
    DisposalScope(const DisposalScope&) = delete;
    DisposalScope& operator=(const DisposalScope&) = delete;

    Disposal disposal;
};

}  // namespace corvaneui::scene
