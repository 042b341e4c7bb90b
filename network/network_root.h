#pragma once
// The component's root object, apart from the NetworkCreate export, so that a program holding a
// scripted component of its own (the conformance tests) can hold the real one beside it.
#include <corvane/network/INetwork.h>
#include <network/name_resolver.h>

namespace network {

// A new root object, or null when out of memory. `lookup` resolves the host names of its
// connections and sockets (tests script it).
INetwork* NewRoot(LookupFunction lookup = SystemLookup);

}  // namespace network
