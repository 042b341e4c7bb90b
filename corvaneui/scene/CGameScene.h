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
// included) and out of every later place in this one, so no scene touches it again; an object
// whose OnDestroy is running is never disposed of a second time, even by a pass that its
// OnDestroy runs. Objects removed with RemoveObject, and those still listed when a scene is
// destroyed or assigned to, are not deleted. A null pointer is never listed: adding one does
// nothing. Leaving a scene (RemoveObject, BringToTop, disposal, deletion) costs the same
// however many objects it lists.
//
// The invalidate rectangle covers, for every object that the pass updates with its redraw flag
// set, where the object was drawn last, where it stood before its update and where it stands
// after it (where it will be drawn), whoever moved it and when; for every object that ends or
// leaves the scene during the pass, whatever its redraw flag, where it was drawn last and where
// it stood; and the same for every object that left the scene since the previous pass
// (removed, deleted, or dropped by an assignment to the scene), so that its pixels do not stay
// on the screen. An object with its redraw flag clear that stays adds nothing.
//
// Changes from inside a pass: an object's OnUpdate or OnDraw (and the frame hooks) may add,
// remove, bring to top and end any object, assign to the scene or run another scene's passes,
// or this one's. A pass walks the list as it stands, from the front, and notes the listing that
// follows an object before calling it: an object added during the pass is visited in that pass
// when the walk reaches it (not when it was added by the last object of the list, whose
// follower was the end), a listing removed before its turn is not visited, and one raised to
// the top before its turn is visited at its new place. Each listing is visited at most once a
// pass: one raised to the top after its turn is not visited again, so objects that raise
// themselves still let the pass end. (An object that adds a new object, or lists itself anew,
// in every update does keep its pass going.) An object taken out of the scene during its own
// update is not disposed of by this pass. A scene destroyed during its own pass ends it without
// touching the scene again (a derived scene is destroyed through its own type: the destructor
// is not virtual).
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
    // The same objects in the same order, and the invalidate rectangle; nothing has left the
    // copy yet.
    CGameScene(const CGameScene& other);
    // Unless other is this scene, lists other's objects in place of its own (none deleted; their
    // areas go to the next update pass). The invalidate rectangle is copied in every case.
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
    // calls its OnUpdate(nParam) and gathers its area (see above); when its alive flag is clear
    // afterwards, unlinks it, calls its OnDestroy() and deletes it.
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
    // The object leaves this scene: its area goes to the update pass under way, or else to the
    // next one.
    void NoteObjectLeft(const CGameObject& object);
    // Every change of the list goes through these, which tell the passes under way on it first,
    // so that a pass never stands on a freed node nor visits a listing twice. The registry of
    // listings is the callers' to keep.
    ObjectList::iterator Append(CGameObject* pObject);
    void UnlinkNode(ObjectList::iterator node);
    void MoveToBack(ObjectList::iterator node);
    void UnlinkAll();
    // Unlinks the object from every scene, calls its OnDestroy and deletes it.
    void Dispose(CGameObject* pObject);

    ObjectList m_lstObjects;
    CRect m_rcInvalidate;
    // Where objects that left the scene since its last update pass were drawn and stood.
    CRect m_rcLeft;
};
