#include <platform/kernel/internal/kernel_object.h>

#include <mutex>
#include <unordered_map>

#include <platform/kernel/error.h>

namespace platform::detail {
namespace {

struct ObjectList {
    std::mutex lock;
    std::unordered_map<const void*, ObjectKind> live;
};

ObjectList& Objects() {
    // Never destroyed: a static object's destructor may still close a handle.
    static ObjectList* list = new ObjectList;
    return *list;
}

bool Refuse() {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

}  // namespace

void ListObject(const void* object, ObjectKind kind) {
    ObjectList& list = Objects();
    std::lock_guard guard(list.lock);
    list.live[object] = kind;
}

void UnlistObject(const void* object) {
    ObjectList& list = Objects();
    std::lock_guard guard(list.lock);
    list.live.erase(object);
}

bool IsListedObject(HANDLE handle, ObjectKind kind) {
    ObjectList& list = Objects();
    std::lock_guard guard(list.lock);
    auto it = list.live.find(handle);
    return it != list.live.end() && it->second == kind ? true : Refuse();
}

bool TakeListedObject(HANDLE handle, ObjectKind kind) {
    ObjectList& list = Objects();
    std::lock_guard guard(list.lock);
    auto it = list.live.find(handle);
    if (it == list.live.end() || it->second != kind) return Refuse();
    list.live.erase(it);
    return true;
}

}  // namespace platform::detail
