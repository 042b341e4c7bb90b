#include <corvaneui/scene/internal/scene_membership.h>

#include <mutex>
#include <unordered_map>

namespace corvaneui::scene {
namespace {

class Registry {
public:
    using Map = std::unordered_multimap<const CGameObject*, SceneListing>;

    std::mutex mutex;
    Map listings;

    // The object's entry for the scene, or end().
    Map::iterator Find(const CGameObject* object, const CGameScene* scene) {
        auto [first, last] = listings.equal_range(object);
        for (; first != last; ++first) {
            if (first->second.scene == scene) return first;
        }
        return listings.end();
    }
    void Add(const CGameObject* object, CGameScene* scene) {
        auto it = Find(object, scene);
        if (it != listings.end()) {
            ++it->second.count;
        } else {
            listings.emplace(object, SceneListing{scene, 1});
        }
    }
    void Remove(const CGameObject* object, const CGameScene* scene) {
        auto it = Find(object, scene);
        if (it != listings.end()) listings.erase(it);
    }
};

// Never destroyed: objects and scenes with static storage may still be destroyed after every
// other static object of the program.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void NoteAdded(const CGameObject* object, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.Add(object, scene);
}

void NoteListedOnce(const CGameObject* object, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.Find(object, scene);
    if (it != r.listings.end()) {
        it->second.count = 1;
    } else {
        r.listings.emplace(object, SceneListing{scene, 1});
    }
}

void NoteRemoved(const CGameObject* object, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.Remove(object, scene);
}

void NoteAllAdded(const std::list<CGameObject*>& objects, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const CGameObject* object : objects) r.Add(object, scene);
}

void NoteAllRemoved(const std::list<CGameObject*>& objects, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const CGameObject* object : objects) r.Remove(object, scene);
}

std::vector<SceneListing> TakeListings(const CGameObject* object) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto [first, last] = r.listings.equal_range(object);
    std::vector<SceneListing> taken;
    for (auto it = first; it != last; ++it) taken.push_back(it->second);
    r.listings.erase(first, last);
    return taken;
}

}  // namespace corvaneui::scene
