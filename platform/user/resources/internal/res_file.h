#pragma once
// Reader of compiled resource files (.res, the 32-bit format that resource compilers write):
// a sequence of records, each a header (data size, header size, type, name, language, ...)
// and its data, every record aligned to 4 bytes. The leading empty record is skipped.
#include <cstddef>
#include <string>
#include <vector>

#include <platform/base/export.h>
#include <platform/base/types.h>

namespace platform {

// A type or name: a 16-bit id, or a string.
struct ResId {
    bool isString = false;
    WORD id = 0;
    std::wstring text;

    static ResId Id(WORD value) { return ResId{false, value, {}}; }
    static ResId Name(std::wstring value) { return ResId{true, 0, std::move(value)}; }
    bool operator==(const ResId&) const = default;
};

struct ResRecord {
    ResId type;
    ResId name;
    WORD language = 0;
    WORD memoryFlags = 0;
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    const BYTE* data = nullptr;  // points into the parsed bytes
    std::size_t size = 0;
};

// Parses the whole file into `records` (replacing their contents). On a malformed file
// answers false, leaves `records` empty and, when `error` is given, describes the fault with
// its byte offset.
PLATFORM_API bool ParseResFile(const void* data, std::size_t size, std::vector<ResRecord>& records,
                               std::string* error = nullptr);

}  // namespace platform
