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

// Until the list's shape changes (a node is added or moved), a pass walking it has every node
// after the one it called still to visit. Before the first such change each pass on the list
// notes the listings it has still to visit, so that it visits none twice and none that came
// during the pass.
void NoteListingsToVisit(const CGameScene* owner, CGameScene::ObjectList& list) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != owner || !c->started || c->pending) continue;
        c->pending = std::make_unique<std::unordered_set<const void*>>();
        for (Node n = c->Resume(); n != list.end(); ++n) c->pending->insert(&*n);
    }
}

// A node leaves the list or moves to its back: the passes that stand on it, or were to go on at
// it, go on at the node that follows it now.
void StepOff(const CGameScene* owner, Node node, bool leaves) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != owner || !c->started) continue;
        if (!c->currentLeft && c->current == node) {
            if (!c->detached) c->next = std::next(node);
            c->detached = true;
            c->currentLeft = leaves;
            c->changed = true;
        }
        if (c->detached && c->next == node) {
            c->next = std::next(node);
            c->changed = true;
        }
        // The node's memory may come back as a new node, which no pass is to visit.
        if (leaves && c->pending) c->pending->erase(&*node);
    }
}

// The area of an object that leaves the scene for good (deleted, or disposed of) goes into the
// invalidate rectangle of the scene's update passes under way.
void NoteLeavingForGood(const CGameScene* owner, const RECT& shown, const RECT& rect) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != owner || !c->update) continue;
        c->extra.Add(shown);
        c->extra.Add(rect);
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
    for (const Node node : scene::TakeListingsIn(pObject, this)) UnlinkNode(node);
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
    const Node end = m_lstObjects.end();  // a list's end never moves
    c.started = true;
    for (Node node = m_lstObjects.begin(); node != end;) {
        if (c.pending && c.pending->erase(&*node) == 0) {
            ++node;  // visited already, or came during the pass
            continue;
        }
        CGameObject* const object = *node;
        c.current = node;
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
                node = c.Resume();
                c.detached = c.currentLeft = false;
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
        if (!alive && !c.currentLeft) {
            Dispose(object);
            c.changed = false;
            if (c.sceneGone) return;
        }
        if (c.detached) {
            node = c.next;
            c.detached = c.currentLeft = false;
        } else {
            ++node;
        }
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
        if (object->m_bAlive && object->IsVisible(pDC)) {
            c.current = node;
            object->m_rcShown = object->m_rect;  // before the call, which may delete it
            object->OnDraw(pDC, pMemDC);
            if (c.changed) {
                c.changed = false;
                if (c.sceneGone) return;
            }
            if (c.detached) {
                node = c.next;
                c.detached = c.currentLeft = false;
                continue;
            }
        }
        ++node;
    }
    c.started = false;
    OnFrameEnd(pDC, pMemDC);
}

void CGameScene::Dispose(CGameObject* pObject) {
    // An object whose OnDestroy is running is deleted by the disposal under way.
    if (BeingDisposedOf(pObject)) return;
    for (const scene::Membership& m : scene::TakeListings(pObject)) {
        NoteLeavingForGood(m.scene, pObject->m_rcShown, pObject->m_rect);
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
        NoteLeavingForGood(m.scene, pObject->m_rcShown, pObject->m_rect);
        m.scene->UnlinkNode(m.node);
    }
}

Node CGameScene::Append(CGameObject* pObject) {
    NoteListingsToVisit(this, m_lstObjects);
    m_lstObjects.push_back(pObject);
    return std::prev(m_lstObjects.end());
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
        c->detached = c->currentLeft = true;
        if (c->pending) c->pending->clear();
        c->changed = true;
    }
    m_lstObjects.clear();
}
