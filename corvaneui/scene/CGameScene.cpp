#include <corvaneui/scene/CGameScene.h>

#include <algorithm>
#include <iterator>

#include <corvaneui/scene/CGameObject.h>
#include <corvaneui/scene/internal/scene_membership.h>
#include <corvaneui/scene/internal/scene_pass.h>
#include <platform/user/windows/rect.h>

namespace scene = corvaneui::scene;
using scene::PassCursor;

CGameScene::CGameScene(const CGameScene& other)
    : m_lstObjects(other.m_lstObjects), m_rcInvalidate(other.m_rcInvalidate) {
    scene::NoteAllAdded(m_lstObjects, this);
}

CGameScene& CGameScene::operator=(const CGameScene& other) {
    if (this != &other) {
        scene::NoteAllRemoved(m_lstObjects, this);
        UnlinkAll();
        m_lstObjects.assign(other.m_lstObjects.begin(), other.m_lstObjects.end());
        scene::NoteAllAdded(m_lstObjects, this);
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
    scene::NoteAllRemoved(m_lstObjects, this);
}

void CGameScene::OnFrameStart(CDC*, CDC*) {}

void CGameScene::OnFrameEnd(CDC*, CDC*) {}

void CGameScene::AddObject(CGameObject* pObject) {
    if (!pObject) return;
    m_lstObjects.push_back(pObject);
    scene::NoteAdded(pObject, this);
}

void CGameScene::RemoveObject(CGameObject* pObject) {
    if (!pObject) return;
    UnlinkOccurrences(pObject);
    scene::NoteRemoved(pObject, this);
}

void CGameScene::BringToTop(CGameObject* pObject) {
    if (!pObject) return;
    UnlinkOccurrences(pObject);
    m_lstObjects.push_back(pObject);
    scene::NoteListedOnce(pObject, this);
}

bool CGameScene::IsObjectExist(CGameObject* pObject) {
    return std::find(m_lstObjects.begin(), m_lstObjects.end(), pObject) != m_lstObjects.end();
}

// Both passes keep the following node in a register and note it in the cursor before each call;
// whatever changes the list during the call raises the cursor's flag, and only then is the
// noted node read back.
void CGameScene::OnUpdate(UINT nParam) {
    m_rcInvalidate.SetRectEmpty();
    scene::PassScope pass(this, m_lstObjects);
    PassCursor& c = pass.cursor;
    const ObjectList::iterator end = m_lstObjects.end();  // a list's end never moves
    for (ObjectList::iterator node = m_lstObjects.begin(); node != end;) {
        ObjectList::iterator next = std::next(node);
        CGameObject* const object = *node;
        c.current = node;
        c.next = next;
        c.object = object;
        const CRect before = object->GetRect();
        const bool redrawBefore = object->NeedRedraw();

        object->OnUpdate(nParam);

        if (c.changed) {
            c.changed = false;
            if (c.sceneGone) return;
            next = c.next;
            if (!c.object) {
                // Deleted during its own update: only what was noted before the call is known.
                if (redrawBefore) Invalidate(before);
                node = next;
                continue;
            }
        }
        if (object->NeedRedraw()) {
            Invalidate(before);
            Invalidate(object->GetRect());
        }
        // An object taken out of this scene during its own update is not this pass's to dispose.
        if (!object->IsAlive() && c.current != end) {
            Dispose(object, c.current);
            c.changed = false;
            if (c.sceneGone) return;
            next = c.next;
        }
        node = next;
    }
}

void CGameScene::OnDraw(CDC* pDC, CDC* pMemDC) {
    scene::PassScope pass(this, m_lstObjects);
    PassCursor& c = pass.cursor;
    OnFrameStart(pDC, pMemDC);
    if (c.sceneGone) return;
    c.changed = false;
    const ObjectList::iterator end = m_lstObjects.end();
    // Nothing is read from an object after its OnDraw, so the cursor needs no current node.
    for (ObjectList::iterator node = m_lstObjects.begin(); node != end;) {
        ObjectList::iterator next = std::next(node);
        CGameObject* const object = *node;
        if (object->IsAlive() && object->IsVisible(pDC)) {
            c.next = next;
            object->OnDraw(pDC, pMemDC);
            if (c.changed) {
                c.changed = false;
                if (c.sceneGone) return;
                next = c.next;
            }
        }
        node = next;
    }
    OnFrameEnd(pDC, pMemDC);
}

void CGameScene::Dispose(CGameObject* pObject, ObjectList::iterator node) {
    UnlinkEverywhere(pObject, node);
    pObject->OnDestroy();
    // An OnDestroy that deleted its own object has told every pass; delete it only once.
    const PassCursor* c = scene::InnermostPass();
    if (c && c->object == pObject) delete pObject;
}

void CGameScene::ForgetDeletedObject(CGameObject* pObject) {
    for (const scene::SceneListing& listing : scene::TakeListings(pObject)) {
        listing.scene->UnlinkOccurrences(pObject);
    }
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->object == pObject) {
            c->object = nullptr;
            c->changed = true;
        }
    }
}

void CGameScene::UnlinkEverywhere(CGameObject* pObject, ObjectList::iterator hint) {
    for (const scene::SceneListing& listing : scene::TakeListings(pObject)) {
        // The common case, an object listed once in the scene it ends in, needs no search.
        if (listing.scene == this && listing.count == 1 && *hint == pObject) {
            UnlinkNode(hint);
        } else {
            listing.scene->UnlinkOccurrences(pObject);
        }
    }
}

void CGameScene::UnlinkNode(ObjectList::iterator node) {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != this) continue;
        if (c->next == node) {
            ++c->next;
            c->changed = true;
        }
        if (c->current == node) {
            c->current = m_lstObjects.end();
            c->changed = true;
        }
    }
    m_lstObjects.erase(node);
}

void CGameScene::UnlinkOccurrences(CGameObject* pObject) {
    for (auto it = m_lstObjects.begin(); it != m_lstObjects.end();) {
        const auto next = std::next(it);
        if (*it == pObject) UnlinkNode(it);
        it = next;
    }
}

void CGameScene::UnlinkAll() {
    for (PassCursor* c = scene::InnermostPass(); c; c = c->outer) {
        if (c->scene != this) continue;
        c->next = m_lstObjects.end();
        c->current = m_lstObjects.end();
        c->changed = true;
    }
    m_lstObjects.clear();
}

void CGameScene::Invalidate(const RECT& rect) {
    ::UnionRect(&m_rcInvalidate, &m_rcInvalidate, &rect);
}
