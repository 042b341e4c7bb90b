// Loads arbitrary bytes as an INI file, ANSI (under one of three code pages) or UTF-16, runs
// lookups and additions, saves, reloads, and checks that the reloaded document keeps every
// section, key, value and comment that the written form can carry, and that a second save and
// load changes nothing more.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::vector<SIniEntry> Entries(const CIniDocument& doc) {
    return {doc.Entries().begin(), doc.Entries().end()};
}

// What a saved and reloaded line gives for `e`. False for the lines whose written form reads
// back otherwise by the grammar: a header that also has a key, a section name holding the
// comment character, and a key holding "[" (its line reads back as a header as well).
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
    // Look up and add names taken from the document itself, and fixed ones.
    std::vector<std::wstring> sections{L"Server"}, keys{L"ServerIP"};
    for (const SIniEntry& e : doc.Entries()) {
        if (!e.section.empty() && sections.size() < 4) sections.emplace_back(e.section);
        if (!e.key.empty() && keys.size() < 4) keys.emplace_back(e.key);
    }
    for (const std::wstring& section : sections) {
        for (const std::wstring& key : keys) {
            std::wstring value =
                doc.GetString(section.c_str(), key.c_str(), L"dflt", L" c", mode & 4);
            Check(doc.GetInt(section.c_str(), key.c_str(), 7, nullptr, 0) ==
                  doc.GetInt(section.c_str(), key.c_str(), 7, nullptr, 0));
            (void)value;
        }
    }
    doc.SetString(sections.back().c_str(), L"Added", L"value", L"note");
    doc.SetString(L"New", keys.back().c_str(), L"1", nullptr);

    Check(doc.Save(0, WidePath("out.ini").c_str()) == 1);
    CIniDocument reloaded;
    Check(reloaded.Load(WidePath("out.ini").c_str(), nullptr) == 1);
    Check(reloaded.IsUnicode() == doc.IsUnicode());
    std::vector<SIniEntry> before = Entries(doc), after = Entries(reloaded);
    Check(before.size() == after.size());
    if (doc.IsUnicode()) {
        // UTF-16 carries every character, so every line the written form can express survives.
        for (std::size_t i = 0; i < before.size(); ++i) {
            SIniEntry expected;
            if (Expected(before[i], expected)) Check(after[i] == expected);
        }
    }
    // Once written, a document reads back to itself (the ANSI code pages included).
    reloaded.SetString(L"New", L"k", L"1", nullptr);
    Check(reloaded.Save(0, WidePath("again.ini").c_str()) == 1);
    CIniDocument third;
    Check(third.Load(WidePath("again.ini").c_str(), nullptr) == 1);
    std::vector<SIniEntry> once = Entries(reloaded), twice = Entries(third);
    Check(once.size() == twice.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
        SIniEntry expected;
        if (Expected(once[i], expected)) Check(twice[i] == expected);
    }
    return 0;
}
