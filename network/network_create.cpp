// The component's one export.
#include <corvane/network/INetwork.h>
#include <network/network_root.h>

extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version) {
    if (version != kNetworkInterfaceVersion) return nullptr;
    return network::NewRoot();
}
