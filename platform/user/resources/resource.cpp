#include <platform/user/resources/resource.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <platform/base/utf16.h>
#include <platform/user/resources/internal/res_file.h>
#include <platform/user/resources/module.h>

namespace {

using platform::ResId;
using platform::ResRecord;

// A resource as FindResource hands it out; its address is the HRSRC.
struct Entry {
    ResId type;
    ResId name;
    WORD language;
    const BYTE* data;
    DWORD size;
};

struct ModuleTable {
    std::vector<std::unique_ptr<Entry>> entries;
};

struct Registry {
    std::shared_mutex mutex;
    std::map<HMODULE, ModuleTable> modules;
};

// Never destroyed: libraries unregister from their unload functions, which may run after this
// library's static objects are gone.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// An argument as a key: an id, "#123" as id 123, otherwise the name in upper case. False for a
// null pointer or an id of 0, neither of which names anything.
bool KeyOf(LPCWSTR arg, ResId& key) {
    if (!arg) return false;
    if (IS_INTRESOURCE(arg)) {
        key = ResId::Id(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(arg)));
        return key.id != 0;
    }
    if (arg[0] == L'#' && arg[1] != L'\0') {
        unsigned long value = 0;
        const wchar_t* p = arg + 1;
        for (; *p >= L'0' && *p <= L'9' && value <= 0xFFFF; ++p) value = value * 10 + (*p - L'0');
        if (*p == L'\0' && value <= 0xFFFF) {
            key = ResId::Id(static_cast<WORD>(value));
            return key.id != 0;
        }
    }
    key = ResId::Name(Upper(arg));
    return true;
}

HMODULE Resolve(HMODULE module) {
    return module ? module : platform::ProgramModule();
}

// Neutral first, then the lowest language id; exact when `language` is not neutral.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, bool exact) {
    ResId typeKey, nameKey;
    if (!KeyOf(type, typeKey) || !KeyOf(name, nameKey)) return nullptr;
    Registry& reg = TheRegistry();
    std::shared_lock lock(reg.mutex);
    auto it = reg.modules.find(Resolve(module));
    if (it == reg.modules.end()) return nullptr;
    const Entry* best = nullptr;
    for (const auto& e : it->second.entries) {
        if (e->type != typeKey || e->name != nameKey) continue;
        if (e->language == language) {
            best = e.get();
            break;
        }
        if (!exact && (!best || e->language < best->language)) best = e.get();
    }
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(best));
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return Find(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), false);
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    return Find(module, type, name, language, language != 0);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const Entry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<const Entry*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    // Strings live in blocks of 16: block (id / 16) + 1, each string a length and its units.
    const HRSRC block = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    if (!block) return 0;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, block)));
    const std::size_t size = SizeofResource(module, block);
    std::size_t offset = 0;
    for (UINT index = 0;; ++index) {
        if (size - offset < 2) return 0;
        const std::size_t length = bytes[offset] | (bytes[offset + 1] << 8);
        offset += 2;
        if (length * 2 > size - offset) return 0;
        if (index == (id & 15)) {
            if (length == 0) return 0;
            const std::wstring text = platform::DecodeUtf16LE(bytes + offset, length * 2);
            platform::CopyTruncated(buffer, static_cast<std::size_t>(bufferMax), text);
            return static_cast<int>(std::min(text.size(), static_cast<std::size_t>(bufferMax - 1)));
        }
        offset += length * 2;
    }
}

namespace platform {

bool RegisterModuleResources(HMODULE module, const void* resData, std::size_t size) {
    std::vector<ResRecord> records;
    if (!module || !ParseResFile(resData, size, records)) return false;
    ModuleTable table;
    for (ResRecord& r : records) {
        if (r.size > 0xFFFFFFFFu) return false;
        if (r.type.isString) r.type.text = Upper(r.type.text);
        if (r.name.isString) r.name.text = Upper(r.name.text);
        table.entries.push_back(std::make_unique<Entry>(Entry{
            std::move(r.type), std::move(r.name), r.language, r.data, static_cast<DWORD>(r.size)}));
    }
    Registry& reg = TheRegistry();
    std::unique_lock lock(reg.mutex);
    reg.modules[module] = std::move(table);
    return true;
}

void UnregisterModuleResources(HMODULE module) {
    Registry& reg = TheRegistry();
    std::unique_lock lock(reg.mutex);
    reg.modules.erase(module);
}

}  // namespace platform
