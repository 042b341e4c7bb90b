#pragma once
// Global memory blocks, as the original's GlobalAlloc family hands them out (clipboard and DIB
// data, and callers written for it). A fixed block's handle is its address; a moveable block's
// handle is not an address, and GlobalLock gives the address while the block is locked. Every
// block is owned by the caller until GlobalFree. Handles are checked: a stale, forged or freed
// handle fails with ERROR_INVALID_HANDLE, never a crash. Any thread may call these.
//
// Nothing here moves a block unasked: a moveable block's data moves only when GlobalReAlloc
// grows it past its room, and a locked one only when GMEM_MOVEABLE allows it. Blocks are never
// discarded by the system; only GlobalReAlloc to 0 bytes discards one.
#include <platform/base/export.h>
#include <platform/base/types.h>

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_NOT_BANKED 0x1000u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags answers.
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u
#define GMEM_LOCKCOUNT 0x00FFu

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT). A moveable block of 0 bytes starts out
// discarded. NULL with ERROR_NOT_ENOUGH_MEMORY, or ERROR_INVALID_PARAMETER for flags that are
// none of the above (GMEM_MODIFY among them).
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block (new bytes zeroed with GMEM_ZEROINIT) and answers its handle: the same one for
// a moveable block, the new address for a fixed one that had to move. A fixed block moves only
// with GMEM_MOVEABLE, a locked moveable one too. 0 bytes discards an unlocked moveable block.
// With GMEM_MODIFY only the kind changes: GMEM_MOVEABLE makes a fixed block moveable under a new
// handle (its data stays where it is). NULL on failure (the block stays as it was):
// ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY (no room without moving, or no memory).
PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// Frees a block, also a locked one. NULL on success (and for NULL); the handle itself with
// ERROR_INVALID_HANDLE on failure.
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL memory);
// The block's address, counting one more lock of a moveable block. NULL with ERROR_DISCARDED for
// a discarded block or ERROR_INVALID_HANDLE.
PLATFORM_API LPVOID GlobalLock(HGLOBAL memory);
// Counts one lock less. Nonzero while the block stays locked; FALSE with NO_ERROR when it is
// unlocked by this call, with ERROR_NOT_LOCKED when it was not locked, ERROR_INVALID_HANDLE for
// a bad handle. A fixed block is never locked: TRUE, and nothing changes.
PLATFORM_API BOOL GlobalUnlock(HGLOBAL memory);
// The block's size in bytes, as asked for; 0 for a discarded block, or with ERROR_INVALID_HANDLE.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL memory);
// The lock count (GMEM_LOCKCOUNT bits), with GMEM_DISCARDED and GMEM_DISCARDABLE as they apply;
// GMEM_INVALID_HANDLE for a bad handle.
PLATFORM_API UINT GlobalFlags(HGLOBAL memory);
// The handle of the block whose data starts at `address`; NULL with ERROR_INVALID_HANDLE.
PLATFORM_API HGLOBAL GlobalHandle(LPCVOID address);
