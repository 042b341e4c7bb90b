#pragma once
// Ending the component's objects that Corvane's classes hold by pointer.
#include <utility>

namespace corvane {

// Releases the object `held` points to, if any, and forgets it. The pointer is cleared before
// Release runs, so nothing reached from there sees an object that is being released.
template <typename NetworkObject>
void ReleaseAndForget(NetworkObject*& held) {
    if (NetworkObject* object = std::exchange(held, nullptr)) object->Release();
}

}  // namespace corvane
