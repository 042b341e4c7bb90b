#include <platform/kernel/global_memory.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <platform/kernel/error.h>

namespace {

// The flags GlobalAlloc takes; the original refuses the others.
constexpr UINT kAllocFlags = 0x7F72;

struct Block {
    void* data = nullptr;  // null while discarded
    SIZE_T size = 0;       // as asked for
    SIZE_T room = 0;       // what `data` holds, so that a block may grow in place after a shrink
    bool moveable = false;
    bool discardable = false;
    unsigned locks = 0;
};

// Fixed blocks are found by their address, moveable ones by handles that are odd numbers, which
// no allocation's address can be, and never used twice.
struct BlockTable {
    std::mutex lock;
    std::unordered_map<const void*, std::unique_ptr<Block>> byHandle;
    std::unordered_map<const void*, HGLOBAL> moveableByData;
    std::uintptr_t nextHandle = 1;
};

BlockTable& Table() {
    // Never destroyed: a block may be freed from another static object's destructor.
    static BlockTable* table = new BlockTable;
    return *table;
}

Block* Find(BlockTable& table, HGLOBAL handle) {
    auto it = table.byHandle.find(handle);
    if (it == table.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HGLOBAL NewMoveableHandle(BlockTable& table) {
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(table.nextHandle);
    table.nextHandle += 2;
    return handle;
}

void* Allocate(SIZE_T bytes, bool zero) {
    // One byte at least, so that every block has an address of its own.
    return zero ? std::calloc(std::max<SIZE_T>(bytes, 1), 1)
                : std::malloc(std::max<SIZE_T>(bytes, 1));
}

// Moves a block's data to `bytes` bytes of new memory; false when there is none.
bool Move(BlockTable& table, HGLOBAL& handle, Block& block, SIZE_T bytes) {
    void* data = std::realloc(block.data, std::max<SIZE_T>(bytes, 1));
    if (data == nullptr) return false;
    if (block.moveable) {
        if (block.data) table.moveableByData.erase(block.data);
        table.moveableByData[data] = handle;
    } else {
        auto node = table.byHandle.extract(handle);
        node.key() = data;
        table.byHandle.insert(std::move(node));
        handle = data;
    }
    block.data = data;
    block.room = bytes;
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags & ~kAllocFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto block = std::make_unique<Block>();
    block->moveable = flags & GMEM_MOVEABLE;
    block->discardable = flags & GMEM_DISCARDABLE;
    if (!block->moveable || bytes > 0) {
        block->data = Allocate(bytes, flags & GMEM_ZEROINIT);
        if (block->data == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block->size = block->room = bytes;
    }
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    HGLOBAL handle = block->moveable ? NewMoveableHandle(table) : block->data;
    if (block->moveable && block->data) table.moveableByData[block->data] = handle;
    table.byHandle[handle] = std::move(block);
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    Block* block = Find(table, memory);
    if (block == nullptr) return nullptr;
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_DISCARDABLE) block->discardable = true;
        if ((flags & GMEM_MOVEABLE) && !block->moveable) {
            HGLOBAL handle = NewMoveableHandle(table);
            auto node = table.byHandle.extract(memory);
            node.key() = handle;
            table.byHandle.insert(std::move(node));
            block->moveable = true;
            table.moveableByData[block->data] = handle;
            return handle;
        }
        return memory;
    }
    if (bytes == 0 && block->moveable && block->locks == 0) {
        if (block->data) table.moveableByData.erase(block->data);
        std::free(block->data);
        *block = Block{nullptr, 0, 0, true, block->discardable, 0};
        return memory;
    }
    const SIZE_T before = block->size;
    if (bytes > block->room) {
        const bool mayMove = (flags & GMEM_MOVEABLE) || (block->moveable && block->locks == 0);
        if (!mayMove || !Move(table, memory, *block, bytes)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    if ((flags & GMEM_ZEROINIT) && bytes > before)
        std::memset(static_cast<char*>(block->data) + before, 0, bytes - before);
    block->size = bytes;
    return memory;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    if (memory == nullptr) return nullptr;
    std::unique_ptr<Block> taken;
    {
        BlockTable& table = Table();
        std::lock_guard guard(table.lock);
        auto it = table.byHandle.find(memory);
        if (it == table.byHandle.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
        taken = std::move(it->second);
        table.byHandle.erase(it);
        if (taken->moveable && taken->data) table.moveableByData.erase(taken->data);
    }
    std::free(taken->data);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    Block* block = Find(table, memory);
    if (block == nullptr) return nullptr;
    if (block->data == nullptr) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (block->moveable) ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    Block* block = Find(table, memory);
    if (block == nullptr) return FALSE;
    if (!block->moveable) return TRUE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    const Block* block = Find(table, memory);
    return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL memory) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.byHandle.find(memory);
    if (it == table.byHandle.end()) return GMEM_INVALID_HANDLE;
    const Block& block = *it->second;
    UINT flags = std::min<UINT>(block.locks, GMEM_LOCKCOUNT);
    if (block.moveable && block.data == nullptr) flags |= GMEM_DISCARDED;
    if (block.discardable) flags |= GMEM_DISCARDABLE;
    return flags;
}

HGLOBAL GlobalHandle(LPCVOID address) {
    BlockTable& table = Table();
    std::lock_guard guard(table.lock);
    if (auto it = table.moveableByData.find(address); it != table.moveableByData.end())
        return it->second;
    auto it = table.byHandle.find(address);
    if (address == nullptr || it == table.byHandle.end() || it->second->moveable) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<HGLOBAL>(address);
}
