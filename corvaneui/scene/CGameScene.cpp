#include <corvaneui/scene/CGameScene.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/internal/scene_membership.h>
#include <corvaneui/scene/internal/scene_pass.h>

namespace scene = corvaneui::scene;
using scene::Bounds;
using scene::Node;
using scene::PassCursor;

namespace {

// A node is about to move to the back: a pass could then meet it twice, so from now on each pass
// on the list keeps the listings it has still to visit, the nodes from the one it goes on at.
void NoteListingsToVisit(const CGameScene* owner, CGameScene::ObjectList& list) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != owner || !c->started || c->pending) continue;
        c->pending = std::make_unique<std::unordered_set<const void*>>();
        for (Node n = c->next; n != list.end(); ++n) c->pending->insert(&*n);
    }
}

// A node was appended: a pass reaches it in its walk, so one that keeps its listings to visit
// counts it among them.
void NoteListingAdded(const CGameScene* owner, Node node) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene == owner && c->started && c->pending) c->pending->insert(&*node);
    }
}

// A node leaves the list or moves to its back: the passes that were to go on at it go on at
// the node that follows it now; one that is calling it learns that its object left.
void StepOff(const CGameScene* owner, Node node, bool leaves) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != owner || !c->started) continue;
        if (leaves && c->onCurrent && c->current == node) {
            c->onCurrent = false;
            c->changed = true;
        }
        if (c->next == node) {
            c->next = std::next(node);
            c->changed = true;
        }
        // The node's memory may come back as a new node, which is no listing visited here.
        if (leaves && c->pending) c->pending->erase(&*node);
    }
}

bool BeingDisposedOf(const CGameObject* object) {
    for (const scene::Disposal* d = scene::InnermostDisposal(); d; d = d->outer) {
        if (d->object == object) return true;
    }
    return false;
}

}  // namespace

CGameScene::CGameScene(const CGameScene& other)
    : m_lstObjects(other.m_lstObjects), m_rcInvalidate(other.m_rcInvalidate) {
    scene::NoteAllListed(m_lstObjects, this);
}

CGameScene& CGameScene::operator=(const CGameScene& other) {
    if (this != &other) {
        for (const CGameObject* object : m_lstObjects) NoteObjectLeft(*object);
        scene::NoteAllUnlisted(m_lstObjects, this);
        UnlinkAll();
        for (CGameObject* object : other.m_lstObjects) Append(object);
        scene::NoteAllListed(m_lstObjects, this);
    }
    m_rcInvalidate = other.m_rcInvalidate;
    return *this;
}

CGameScene::~CGameScene() {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene == this) {
            c->sceneGone = true;
            c->changed = true;
            c->scene = nullptr;
        }
    }
    scene::NoteAllUnlisted(m_lstObjects, this);
}

void CGameScene::OnFrameStart(CDC*, CDC*) {}

void CGameScene::OnFrameEnd(CDC*, CDC*) {}

void CGameScene::AddObject(CGameObject* pObject) {
    if (!pObject) return;
    scene::NoteListed(pObject, this, Append(pObject));
}

void CGameScene::RemoveObject(CGameObject* pObject) {
    if (!pObject) return;
    const std::vector<Node> nodes = scene::TakeListingsIn(pObject, this);
    if (nodes.empty()) return;
    NoteObjectLeft(*pObject);
    for (const Node node : nodes) UnlinkNode(node);
}

void CGameScene::BringToTop(CGameObject* pObject) {
    if (!pObject) return;
    const std::vector<Node> nodes = scene::TakeListingsIn(pObject, this);
    if (nodes.empty()) {
        AddObject(pObject);
        return;
    }
    std::for_each(std::next(nodes.begin()), nodes.end(), [this](Node node) { UnlinkNode(node); });
    MoveToBack(nodes.front());
    scene::NoteListed(pObject, this, nodes.front());
}

bool CGameScene::IsObjectExist(CGameObject* pObject) {
    return std::find(m_lstObjects.begin(), m_lstObjects.end(), pObject) != m_lstObjects.end();
}

void CGameScene::OnUpdate(UINT nParam) {
    m_rcInvalidate.SetRectEmpty();
    scene::PassScope pass(this, true);
    PassCursor& c = pass.cursor;
    Bounds bounds;
    bounds.Add(m_rcLeft);  // the pixels of objects that left since the previous pass
    m_rcLeft.SetRectEmpty();
    const Node end = m_lstObjects.end();  // a list's end never moves
    c.started = true;
    for (Node node = m_lstObjects.begin(); node != end;) {
        if (c.pending && c.pending->erase(&*node) == 0) {
            ++node;  // visited already
            continue;
        }
        CGameObject* const object = *node;
        c.current = node;
        c.onCurrent = true;
        // Noted before the call: an object appended by the last one waits for the next pass.
        c.next = std::next(node);
        c.object = object;
        const CRect before = object->m_rect;

        object->OnUpdate(nParam);

        if (c.changed) {
            c.changed = false;
            if (c.sceneGone) return;
            if (!c.object) {
                // Deleted during its own update: the rest of its area went into c.extra as it
                // left.
                bounds.Add(before);
                c.onCurrent = false;
                node = c.next;
                continue;
            }
        }
        const bool alive = object->m_bAlive;
        if (object->m_bRedraw) {
            bounds.Add(object->m_rcShown);
            bounds.Add(before);
            bounds.Add(object->m_rect);
            if (alive) object->m_rcShown = object->m_rect;  // where the next frame draws it
        } else if (!alive) {
            bounds.Add(object->m_rcShown);  // its pixels go with it
            bounds.Add(before);
        }
        // An object taken out of this scene during its own update is not this pass's to dispose.
        if (!alive && c.onCurrent) {
            Dispose(object);
            c.changed = false;
            if (c.sceneGone) return;
        }
        c.onCurrent = false;
        node = c.next;
    }
    c.started = false;
    bounds.Add(c.extra);
    m_rcInvalidate = bounds.Rect();
    // A pass of this scene that this one ran inside of changed what this one did as well.
    for (PassCursor* o = c.outer; o; o = o->outer) {
        if (o->scene == this && o->update) o->extra.Add(bounds);
    }
}

void CGameScene::OnDraw(CDC* pDC, CDC* pMemDC) {
    scene::PassScope pass(this, false);
    PassCursor& c = pass.cursor;
    OnFrameStart(pDC, pMemDC);
    if (c.sceneGone) return;
    c.changed = false;
    const Node end = m_lstObjects.end();
    c.started = true;
    for (Node node = m_lstObjects.begin(); node != end;) {
        if (c.pending && c.pending->erase(&*node) == 0) {
            ++node;
            continue;
        }
        CGameObject* const object = *node;
        if (!object->m_bAlive || !object->IsVisible(pDC)) {
            ++node;
            continue;
        }
        c.current = node;
        c.onCurrent = true;
        c.next = std::next(node);
        object->m_rcShown = object->m_rect;  // before the call, which may delete it
        object->OnDraw(pDC, pMemDC);
        c.onCurrent = false;
        if (c.changed) {
            c.changed = false;
            if (c.sceneGone) return;
        }
        node = c.next;
    }
    c.started = false;
    OnFrameEnd(pDC, pMemDC);
}

void CGameScene::Dispose(CGameObject* pObject) {
    // An object whose OnDestroy is running is deleted by the disposal under way.
    if (BeingDisposedOf(pObject)) return;
    for (const scene::Membership& m : scene::TakeListings(pObject)) {
        m.scene->NoteObjectLeft(*pObject);
        m.scene->UnlinkNode(m.node);
    }
    scene::DisposalScope disposal(pObject);
    pObject->OnDestroy();
    if (!disposal.disposal.deleted) delete pObject;
}

void CGameScene::ForgetDeletedObject(CGameObject* pObject) {
    for (scene::Disposal* d = scene::InnermostDisposal(); d; d = d->outer) {
        if (d->object == pObject) d->deleted = true;
    }
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->object == pObject) {
            c->object = nullptr;
            c->changed = true;
        }
    }
    for (const scene::Membership& m : scene::TakeListings(pObject)) {
        m.scene->NoteObjectLeft(*pObject);
        m.scene->UnlinkNode(m.node);
    }
}

void CGameScene::NoteObjectLeft(const CGameObject& object) {
    bool passUnderWay = false;
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != this || !c->update) continue;
        c->extra.Add(object.m_rcShown);
        c->extra.Add(object.m_rect);
        passUnderWay = true;
    }
    if (passUnderWay) return;
    Bounds left;
    left.Add(m_rcLeft);
    left.Add(object.m_rcShown);
    left.Add(object.m_rect);
    m_rcLeft = left.Rect();
}

Node CGameScene::Append(CGameObject* pObject) {
    m_lstObjects.push_back(pObject);
    const Node node = std::prev(m_lstObjects.end());
    NoteListingAdded(this, node);
    return node;
}

void CGameScene::UnlinkNode(Node node) {
    StepOff(this, node, true);
    m_lstObjects.erase(node);
}

void CGameScene::MoveToBack(Node node) {
    if (std::next(node) == m_lstObjects.end()) return;  // there already
    NoteListingsToVisit(this, m_lstObjects);
    StepOff(this, node, false);
    m_lstObjects.splice(m_lstObjects.end(), m_lstObjects, node);
}

void CGameScene::UnlinkAll() {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != this || !c->started) continue;
        c->next = m_lstObjects.end();
        c->onCurrent = false;
        if (c->pending) c->pending->clear();
        c->changed = true;
    }
    m_lstObjects.clear();
}
