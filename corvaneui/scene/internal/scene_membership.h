#pragma once
// Which scenes list which game objects, and how many times: the process-wide record that lets
// the deletion of an object reach every scene that lists it without searching them all. Scenes
// keep it current on every change of their lists; the update and draw walks never consult it.
// Internal to the library; safe to use from several threads (each scene and its objects being
// used by one thread at a time).
#include <list>
#include <vector>

#include <platform/base/types.h>

class CGameObject;
class CGameScene;

namespace corvaneui::scene {

struct SceneListing {
    CGameScene* scene;
    UINT count;  // occurrences of the object in that scene's list, at least 1
};

// One more occurrence of the object in the scene.
void NoteAdded(const CGameObject* object, CGameScene* scene);
// The scene lists the object exactly once now.
void NoteListedOnce(const CGameObject* object, CGameScene* scene);
// The scene lists the object no longer.
void NoteRemoved(const CGameObject* object, CGameScene* scene);
// The scene lists exactly these objects now / none of these objects any more.
void NoteAllAdded(const std::list<CGameObject*>& objects, CGameScene* scene);
void NoteAllRemoved(const std::list<CGameObject*>& objects, CGameScene* scene);
// Forgets the object and answers the scenes that listed it.
std::vector<SceneListing> TakeListings(const CGameObject* object);

}  // namespace corvaneui::scene
