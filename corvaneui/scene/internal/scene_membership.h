#pragma once
// Which scenes list which game objects, and at which node of each list: the process-wide record
// that lets an object leave a scene in constant time (the deletion of an object, its disposal,
// RemoveObject and BringToTop) instead of by a walk of the list. Scenes keep it current on every
// change of their lists; the update and draw walks never consult it. Internal to the library;
// safe to use from several threads (each scene and its objects being used by one thread at a
// time).
#include <list>
#include <vector>

class CGameObject;
class CGameScene;

namespace corvaneui::scene {

using Node = std::list<CGameObject*>::iterator;

// One listing of an object: the scene and the node of its list that holds the object.
struct Membership {
    CGameScene* scene;
    Node node;
};

// The node of the scene's list now holds the object.
void NoteListed(const CGameObject* object, CGameScene* scene, Node node);
// Every node of the scene's list holds its object / none does any more.
void NoteAllListed(std::list<CGameObject*>& objects, CGameScene* scene);
void NoteAllUnlisted(const std::list<CGameObject*>& objects, const CGameScene* scene);
// Forgets the object's listings in one scene, or in all, and answers them.
std::vector<Node> TakeListingsIn(const CGameObject* object, const CGameScene* scene);
std::vector<Membership> TakeListings(const CGameObject* object);

}  // namespace corvaneui::scene
