#pragma once
// The update and draw passes under way on this thread, innermost first. A pass stands on a node
// of its scene's list and has noted the following one; whatever unlinks a node, clears a list,
// destroys a scene or deletes an object first moves the passes concerned off it, so that no pass
// ever reads a freed node or object. Internal to the library.
#include <list>

class CGameObject;
class CGameScene;

namespace corvaneui::scene {

struct PassCursor {
    using Node = std::list<CGameObject*>::iterator;

    CGameScene* scene;
    Node current;                   // the node being visited; the list's end once unlinked
    Node next;                      // the node visited after it, noted before each call
    CGameObject* object = nullptr;  // the object being called; null once it is deleted
    bool sceneGone = false;         // the scene was destroyed: the pass must not touch it
    bool changed = false;           // one of the above changed since the pass last looked
    PassCursor* outer = nullptr;
};

// The innermost pass of this thread, or null.
PassCursor* InnermostPass();

// Pushes a pass for its lifetime; the cursor starts at end, end.
class PassScope {
public:
    PassScope(CGameScene* scene, std::list<CGameObject*>& list);
    ~PassScope();
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    PassCursor cursor;
};

}  // namespace corvaneui::scene
