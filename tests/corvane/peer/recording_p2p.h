#pragma once
// A CCorvaneP2P that records its hooks and lets tests read its peer table; used with the
// scripted component and with the real one alike.
#include <functional>
#include <string>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>

namespace peer_test {

class RecordingP2P : public CCorvaneP2P {
public:
    std::vector<std::string> events;  // "open 5", "close 7" in call order
    std::function<void(DWORD)> onOpen, onClose;

    void OnP2PSessionOpen(DWORD id) override {
        events.push_back("open " + std::to_string(id));
        if (onOpen) onOpen(id);
    }
    void OnP2PSessionClose(DWORD id) override {
        events.push_back("close " + std::to_string(id));
        if (onClose) onClose(id);
    }

    const auto& Peers() const { return m_Peers; }
    const SP2PPeer* Peer(DWORD id) const {
        auto it = m_Peers.find(id);
        return it == m_Peers.end() ? nullptr : it->second.get();
    }
    DWORD TickCount() const { return m_dwTickCount; }
};

}  // namespace peer_test
