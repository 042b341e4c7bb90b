// Loads arbitrary bytes as an INI file, ANSI (under one of three code pages) or UTF-16, runs
// lookups and additions, saves and reloads. Every line that nothing changed must read back as it
// was; in UTF-16 every changed or added line whose written form can carry it as well; and the
// same steps on the reloaded document must save the same bytes again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <corvane/ini/CIniDocument.h>
#include <platform/kernel/code_page.h>

namespace {

// Never destroyed, so that the exit handler that removes it can still read it.
const std::string& Dir() {
    static const std::string* dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Dir(), ignored);
        });
        return made;
    }();
    return *dir;
}

std::wstring WidePath(const char* name) {
    std::string path = Dir() + "/" + name;
    return std::wstring(path.begin(), path.end());
}

std::string Bytes(const char* name) {
    std::ifstream in(Dir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a saved and reloaded line gives for a changed or added `e`. False for the lines whose
// written form reads back otherwise by the grammar: a header that also has a key, a section
// name holding the comment character, and a key holding "[" (its line reads back as a header
// as well).
bool Expected(const SIniEntry& e, SIniEntry& out) {
    if (!e.section.empty() && (!e.key.empty() || e.section.find(L';') != std::wstring::npos))
        return false;
    if (e.key.find(L'[') != std::wstring::npos) return false;
    out = e;
    out.used = 0;
    if (e.key.empty()) out.value.clear();  // a value without a key is not written
    return true;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Names {
    std::vector<std::wstring> sections{L"Server"}, keys{L"ServerIP"};
};

// Lookups and additions with names taken from the document itself, and fixed ones.
void Edit(CIniDocument& doc, const Names& names, bool create) {
    for (const std::wstring& section : names.sections) {
        for (const std::wstring& key : names.keys) {
            doc.GetString(section.c_str(), key.c_str(), L"dflt", L" c", create);
            Check(doc.GetInt(section.c_str(), key.c_str(), 7, nullptr, 0) ==
                  doc.GetInt(section.c_str(), key.c_str(), 7, nullptr, 0));
        }
    }
    doc.SetString(names.sections.back().c_str(), L"Added", L"value", L"note");
    doc.SetString(L"New", names.keys.back().c_str(), L"1", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    static const LCID kLocales[] = {1033, 2052, 1033};
    SetThreadLocale(kLocales[(mode >> 1) % 3]);
    std::string bytes = (mode & 1) ? std::string("\xFF\xFE") : std::string();
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    { std::ofstream(Dir() + "/in.ini", std::ios::binary | std::ios::trunc) << bytes; }

    CIniDocument doc;
    Check(doc.Load(WidePath("in.ini").c_str(), nullptr) == 1);
    Names names;
    for (const SIniEntry& e : doc.Entries()) {
        if (!e.section.empty() && names.sections.size() < 4) names.sections.push_back(e.section);
        if (!e.key.empty() && names.keys.size() < 4) names.keys.push_back(e.key);
    }
    Edit(doc, names, mode & 4);
    Check(doc.Save(0, WidePath("out.ini").c_str()) == 1);

    CIniDocument reloaded;
    Check(reloaded.Load(WidePath("out.ini").c_str(), nullptr) == 1);
    Check(reloaded.IsUnicode() == doc.IsUnicode());
    std::vector<SIniEntry> before = doc.Entries(), after = reloaded.Entries();
    Check(before.size() == after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SIniEntry expected;
        if (before[i].used == 0) {
            Check(after[i] == before[i]);  // written as it was read
        } else if (doc.IsUnicode() && Expected(before[i], expected)) {
            // UTF-16 carries every character, so every line the written form can express survives.
            Check(after[i] == expected);
        }
    }

    // The same steps again, when they find every line the first ones added (a name the code
    // page cannot carry, or a key that reads back as a header, is added anew), change nothing
    // more: a save is idempotent.
    Edit(reloaded, names, mode & 4);
    Check(reloaded.Save(0, WidePath("again.ini").c_str()) == 1);
    if (reloaded.EntryCount() == doc.EntryCount()) Check(Bytes("again.ini") == Bytes("out.ini"));
    return 0;
}
