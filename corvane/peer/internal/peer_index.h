#pragma once
// The peer table's indexes, kept beside the ordered table (CCorvaneP2P::m_Peers): every entry
// found by id and by address and port in constant time, and the entries in the order they were
// last heard from, so that a tick finds the peers silent for too long without looking at the
// others. The index also keeps the table's tick time, which each entry's idle time is read from.
//
// The index holds pointers to the table's entries and never owns them: the owner adds each
// entry here once it is filled and removes it before the entry goes.
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>
#include <platform/base/types.h>

namespace corvane::peer_index {

class PeerIndex {
public:
    PeerIndex() = default;
    PeerIndex(const PeerIndex&) = delete;
    PeerIndex& operator=(const PeerIndex&) = delete;

    // Tick time, the sum of every elapsed time given to Elapse. It never goes back, not even on
    // Clear, so that an entry's idle time always reads true.
    const ULONGLONG& Now() const { return now_; }
    void Elapse(DWORD ms) { now_ += ms; }

    // Indexes a filled entry (id, address, port) and counts it as heard now.
    void Add(SP2PPeer& peer);
    // Forgets the entry of `id`, if indexed.
    void Remove(DWORD id);
    // Forgets every entry; the tick time goes on.
    void Clear();
    // The entry of `id` was heard from now: its idle time reads 0.
    void Heard(DWORD id);

    SP2PPeer* Find(DWORD id) const;
    // The entry introduced with exactly this address text and port; of several, the lowest id.
    SP2PPeer* FindByAddress(std::wstring_view address, UINT port) const;
    // The ids whose idle time is over `limitMs`, ascending: the silent end of the order only.
    std::vector<DWORD> IdleOver(DWORD limitMs) const;

private:
    struct Slot {
        SP2PPeer* peer;
        std::list<SP2PPeer*>::iterator heard;  // its place in heardOrder_
    };
    struct AddressKey {
        std::wstring address;
        UINT port;
    };
    struct AddressView {
        std::wstring_view address;
        UINT port;
    };
    // Lets the table be searched with a view of a datagram's sender, without making a string.
    struct AddressHash {
        using is_transparent = void;
        std::size_t operator()(const AddressView& key) const;
        std::size_t operator()(const AddressKey& key) const {
            return (*this)(AddressView{key.address, key.port});
        }
    };
    struct AddressEqual {
        using is_transparent = void;
        static AddressView View(const AddressKey& key) { return {key.address, key.port}; }
        static AddressView View(const AddressView& key) { return key; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return View(a).port == View(b).port && View(a).address == View(b).address;
        }
    };

    ULONGLONG now_ = 0;
    std::unordered_map<DWORD, Slot> byId_;
    // Peers sharing an address and port are rare; their entries are kept in ascending id order.
    std::unordered_map<AddressKey, std::vector<SP2PPeer*>, AddressHash, AddressEqual> byAddress_;
    // Least recently heard first: an entry heard from moves to the back, so the order holds.
    std::list<SP2PPeer*> heardOrder_;
};

}  // namespace corvane::peer_index
