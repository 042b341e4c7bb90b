#include <corvaneui/scene/internal/scene_membership.h>

#include <mutex>
#include <unordered_map>

namespace corvaneui::scene {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_multimap<const CGameObject*, Membership> listings;
};

// Never destroyed: objects and scenes with static storage may still be destroyed after every
// other static object of the program.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void NoteListed(const CGameObject* object, CGameScene* scene, Node node) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.listings.emplace(object, Membership{scene, node});
}

void NoteAllListed(std::list<CGameObject*>& objects, CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (Node node = objects.begin(); node != objects.end(); ++node) {
        r.listings.emplace(*node, Membership{scene, node});
    }
}

void NoteAllUnlisted(const std::list<CGameObject*>& objects, const CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const CGameObject* object : objects) {
        // An object listed n times here meets its n entries at its first node: the later
        // nodes find none left.
        auto [it, last] = r.listings.equal_range(object);
        while (it != last) {
            it = it->second.scene == scene ? r.listings.erase(it) : std::next(it);
        }
    }
}

std::vector<Node> TakeListingsIn(const CGameObject* object, const CGameScene* scene) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<Node> taken;
    auto [it, last] = r.listings.equal_range(object);
    while (it != last) {
        if (it->second.scene == scene) {
            taken.push_back(it->second.node);
            it = r.listings.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<Membership> TakeListings(const CGameObject* object) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto [first, last] = r.listings.equal_range(object);
    std::vector<Membership> taken;
    for (auto it = first; it != last; ++it) taken.push_back(it->second);
    r.listings.erase(first, last);
    return taken;
}

}  // namespace corvaneui::scene
