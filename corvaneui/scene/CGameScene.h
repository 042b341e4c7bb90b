#pragma once
// CGameScene: the game objects of one view in drawing order, and the two halves of a frame for
// them. OnUpdate advances every object by one step, gathers the area that changed into the
// invalidate rectangle and disposes of the objects that ended; OnDraw draws the living, visible
// objects from the front of the list (bottom-most) to the back (top-most) between the two frame
// hooks, which a derived scene may override.
//
// Ownership: the scene lists pointers and owns none of them, with one exception: an object whose
// alive flag is clear after its own update is unlinked, receives OnDestroy() and is deleted by
// the update pass. It is then taken out of every scene that lists it (copies of this scene
// included) and out of every later place in this one, so no scene touches it again. Objects
// removed with RemoveObject, and those still listed when a scene is destroyed or assigned to, are
// not deleted. A null pointer is never listed: adding one does nothing.
//
// Changes from inside a pass: an object's OnUpdate or OnDraw (and the frame hooks) may add,
// remove, bring to top and end any object, assign to the scene or run another scene's passes.
// The pass notes the following node before each call, as the list stood then: an object
// appended during the pass is visited in it when it comes after the object being called (an
// object that brings itself to the top is so visited a second time), a node removed before the
// pass reaches it is not visited, and an object taken out of the scene during its own update is
// not disposed of by this pass. A scene assigned to during its own pass ends that pass; one
// destroyed during its own pass ends it without touching the scene again (a derived scene is
// destroyed through its own type: the destructor is not virtual).
//
// GetEnumerator and GetEnumeratorEnd are for reading the list: a pointer written through them
// escapes the scene's bookkeeping.
//
// Threads: a scene, and the objects it lists, are used by one thread at a time.
#include <list>

#include <platform/afx/afx_geometry.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

class CDC;
class CGameObject;

class CORVANE_API CGameScene {
public:
    using ObjectList = std::list<CGameObject*>;

    // An empty list and an empty invalidate rectangle.
    CGameScene() = default;
    // The same objects in the same order, and the invalidate rectangle.
    CGameScene(const CGameScene& other);
    // Unless other is this scene, lists other's objects in place of its own (none deleted). The
    // invalidate rectangle is copied in every case.
    CGameScene& operator=(const CGameScene& other);
    // Not virtual. Deletes no object.
    ~CGameScene();

    // Called at the start and at the end of OnDraw with its arguments; the base versions do
    // nothing.
    virtual void OnFrameStart(CDC* pDC, CDC* pMemDC);
    virtual void OnFrameEnd(CDC* pDC, CDC* pMemDC);

    // Appends the pointer at the back (top-most); a pointer already listed is listed again.
    void AddObject(CGameObject* pObject);
    // Removes every occurrence of the pointer; the object is not deleted.
    void RemoveObject(CGameObject* pObject);
    // Removes every occurrence, then appends the pointer once at the back.
    void BringToTop(CGameObject* pObject);
    bool IsObjectExist(CGameObject* pObject);
    // The front of the list (the first object drawn) and its end.
    ObjectList::iterator GetEnumerator() { return m_lstObjects.begin(); }
    ObjectList::iterator GetEnumeratorEnd() { return m_lstObjects.end(); }

    // The update pass: empties the invalidate rectangle, then for each listed object in order
    // calls its OnUpdate(nParam); when its redraw flag is set afterwards, adds its rectangle
    // from before and after the call; when its alive flag is clear afterwards, unlinks it,
    // calls its OnDestroy() and deletes it.
    void OnUpdate(UINT nParam);
    // The draw pass: OnFrameStart, then OnDraw(pDC, pMemDC) of every object that is alive and
    // visible (with pDC given: whose rectangle is visible in it), then OnFrameEnd.
    void OnDraw(CDC* pDC, CDC* pMemDC);
    // The union of the areas that changed during the last update pass.
    const CRect& GetInvalidateRect() const { return m_rcInvalidate; }

private:
    friend class CGameObject;

    // Takes a deleted object out of every scene that lists it and tells the passes under way.
    static void ForgetDeletedObject(CGameObject* pObject);
    // Takes the object out of every scene that lists it; hint is a node of this scene that
    // holds it.
    void UnlinkEverywhere(CGameObject* pObject, ObjectList::iterator hint);
    // Every list change goes through these, so that a pass under way never stands on a freed
    // node.
    void UnlinkNode(ObjectList::iterator node);
    void UnlinkOccurrences(CGameObject* pObject);
    void UnlinkAll();
    void Invalidate(const RECT& rect);
    void Dispose(CGameObject* pObject, ObjectList::iterator node);

    ObjectList m_lstObjects;
    CRect m_rcInvalidate;
};
