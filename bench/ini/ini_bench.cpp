// CIniDocument beside inih (a callback parser that keeps nothing) and SimpleIni (a document
// that keeps sections and keys in maps). After the Google Benchmark runs, the main paths run
// paired, ours then the anchor in each round, and the median ratios (with their range) are
// printed together with the peak memory of one load in a child process, the cost of a lookup
// in a section of 100,000 keys, and the cost of a key added to one section at 1,000, 10,000
// and 100,000 keys (which must not grow with the count).
#include <benchmark/benchmark.h>
#include <ini.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// SimpleIni header-only, byte for byte: CSimpleIniA needs no converter for these ASCII files.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <corvane/ini/CIniDocument.h>
#include <platform/kernel/code_page.h>

#include "ini_bench_files.h"

namespace {

BenchFiles g_files;
std::vector<std::pair<std::wstring, std::wstring>> g_wideKeys;
std::vector<std::size_t> g_lookupOrder;
std::vector<std::size_t> g_wideLookupOrder;  // into the 100,000 keys of the wide file

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

int NoOpHandler(void*, const char*, const char*, const char*) {
    return 1;
}

void OursLoad(const std::string& path) {
    CIniDocument doc;
    doc.Load(Wide(path).c_str(), nullptr);
    benchmark::DoNotOptimize(doc.EntryCount());
}
void InihLoad(const std::string& path) {
    benchmark::DoNotOptimize(ini_parse(path.c_str(), NoOpHandler, nullptr));
}
void SimpleIniLoad(const std::string& path) {
    CSimpleIniA ini;
    benchmark::DoNotOptimize(ini.LoadFile(path.c_str()));
}
// inih with a handler that keeps every value, as a program that wants the values would.
void InihStoreLoad(const std::string& path) {
    std::map<std::string, std::map<std::string, std::string>> values;
    ini_parse(
        path.c_str(),
        [](void* user, const char* section, const char* key, const char* value) {
            (*static_cast<decltype(values)*>(user))[section][key] = value;
            return 1;
        },
        &values);
    benchmark::DoNotOptimize(values.size());
}

// What LoadClientIni does with a complete file: load, two lookups, a save that writes nothing.
void OursClientSequence() {
    CIniDocument doc;
    doc.Load(Wide(g_files.small).c_str(), nullptr);
    benchmark::DoNotOptimize(doc.GetString(L"Server", L"ServerIP", L"127.0.0.1", nullptr, 1));
    benchmark::DoNotOptimize(doc.GetInt(L"Server", L"ServerPort", 0, nullptr, 1));
    doc.Save(0, nullptr);
}

struct LoadedOurs {
    CIniDocument doc;
    explicit LoadedOurs(const std::string& path) {
        doc.Load(Wide(path).c_str(), nullptr);
        doc.SetString(L"Extra", L"added", L"1", nullptr);  // marks it modified, so Save writes
    }
};
struct LoadedSimpleIni {
    CSimpleIniA ini;
    explicit LoadedSimpleIni(const std::string& path) { ini.LoadFile(path.c_str()); }
};

constexpr std::size_t kLookups = 10000;

void OursLookups(CIniDocument& doc) {
    for (std::size_t i = 0; i < kLookups; ++i) {
        const auto& [section, key] = g_wideKeys[g_lookupOrder[i]];
        benchmark::DoNotOptimize(doc.GetString(section.c_str(), key.c_str(), L"", nullptr, 0));
    }
}
void SimpleIniLookups(CSimpleIniA& ini) {
    for (std::size_t i = 0; i < kLookups; ++i) {
        const auto& [section, key] = g_files.largeKeys[g_lookupOrder[i]];
        benchmark::DoNotOptimize(ini.GetValue(section.c_str(), key.c_str(), ""));
    }
}
void OursWideLookups(CIniDocument& doc) {
    for (std::size_t i = 0; i < kLookups; ++i) {
        std::wstring key = Wide(g_files.wideKeys[g_wideLookupOrder[i]]);
        benchmark::DoNotOptimize(doc.GetString(L"Big", key.c_str(), L"", nullptr, 0));
    }
}
void SimpleIniWideLookups(CSimpleIniA& ini) {
    for (std::size_t i = 0; i < kLookups; ++i) {
        std::string key = g_files.wideKeys[g_wideLookupOrder[i]];
        benchmark::DoNotOptimize(ini.GetValue("Big", key.c_str(), ""));
    }
}

// `count` new keys for one section, made beforehand so that only the adding is timed.
struct NewKeys {
    std::vector<std::wstring> wide;
    std::vector<std::string> narrow;
};
NewKeys MakeNewKeys(std::size_t count) {
    NewKeys keys;
    for (std::size_t i = 0; i < count; ++i) {
        keys.narrow.push_back("key" + std::to_string(i));
        keys.wide.push_back(Wide(keys.narrow.back()));
    }
    return keys;
}
// A new document that gets every key in one section (and is then destroyed, as SimpleIni's is).
void OursAddKeys(const NewKeys& keys) {
    CIniDocument doc;
    for (const std::wstring& key : keys.wide) doc.SetString(L"Many", key.c_str(), L"1", nullptr);
    benchmark::DoNotOptimize(doc.EntryCount());
}
void SimpleIniAddKeys(const NewKeys& keys) {
    CSimpleIniA ini;
    for (const std::string& key : keys.narrow) ini.SetValue("Many", key.c_str(), "1");
    benchmark::DoNotOptimize(ini.GetSectionSize("Many"));
}

// Google Benchmark entries, for filtering and the usual statistics.
void BM_Load_Ours_Large(benchmark::State& s) {
    for (auto _ : s) OursLoad(g_files.large);
}
void BM_Load_Inih_Large(benchmark::State& s) {
    for (auto _ : s) InihLoad(g_files.large);
}
void BM_Load_SimpleIni_Large(benchmark::State& s) {
    for (auto _ : s) SimpleIniLoad(g_files.large);
}
void BM_Load_Ours_Small(benchmark::State& s) {
    for (auto _ : s) OursLoad(g_files.small);
}
void BM_Load_Inih_Small(benchmark::State& s) {
    for (auto _ : s) InihLoad(g_files.small);
}
void BM_Load_SimpleIni_Small(benchmark::State& s) {
    for (auto _ : s) SimpleIniLoad(g_files.small);
}
void BM_ClientSequence_Ours_Small(benchmark::State& s) {
    for (auto _ : s) OursClientSequence();
}
void BM_Save_Ours_Large(benchmark::State& s) {
    LoadedOurs ours(g_files.large);
    for (auto _ : s) ours.doc.Save(0, Wide(g_files.largeSaved).c_str());
}
void BM_Save_SimpleIni_Large(benchmark::State& s) {
    LoadedSimpleIni simple(g_files.large);
    for (auto _ : s) simple.ini.SaveFile(g_files.largeSaved.c_str());
}
void BM_Save_Ours_Small(benchmark::State& s) {
    LoadedOurs ours(g_files.small);
    for (auto _ : s) ours.doc.Save(0, Wide(g_files.smallSaved).c_str());
}
void BM_Save_SimpleIni_Small(benchmark::State& s) {
    LoadedSimpleIni simple(g_files.small);
    for (auto _ : s) simple.ini.SaveFile(g_files.smallSaved.c_str());
}
void BM_Lookups_Ours_Large(benchmark::State& s) {
    LoadedOurs ours(g_files.large);
    for (auto _ : s) OursLookups(ours.doc);
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * kLookups));
}
void BM_AddKeys_Ours(benchmark::State& s) {
    const NewKeys keys = MakeNewKeys(static_cast<std::size_t>(s.range(0)));
    for (auto _ : s) OursAddKeys(keys);
    s.SetItemsProcessed(s.iterations() * s.range(0));
}
void BM_AddKeys_SimpleIni(benchmark::State& s) {
    const NewKeys keys = MakeNewKeys(static_cast<std::size_t>(s.range(0)));
    for (auto _ : s) SimpleIniAddKeys(keys);
    s.SetItemsProcessed(s.iterations() * s.range(0));
}
void BM_Lookups_SimpleIni_Large(benchmark::State& s) {
    LoadedSimpleIni simple(g_files.large);
    for (auto _ : s) SimpleIniLookups(simple.ini);
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * kLookups));
}

double Seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs ours then the anchor `rounds` times; prints the median times divided by `per` (1 for
// the whole run, the count of items otherwise) and the median of the per-round ratios (anchor
// time / our time: above 1, ours is faster) with their smallest and largest.
void Paired(const char* name, int rounds, const std::function<void()>& ours, const char* anchorName,
            const std::function<void()>& anchor, double per = 1, const char* unit = "ms") {
    std::vector<double> oursTimes, anchorTimes, ratios;
    for (int r = 0; r < rounds; ++r) {
        double a = Seconds(ours), b = Seconds(anchor);
        oursTimes.push_back(a);
        anchorTimes.push_back(b);
        ratios.push_back(b / a);
    }
    double scale = (unit[0] == 'u' ? 1e6 : 1e3) / per;
    std::printf("%-34s ours %10.3f %s   %-9s %10.3f %s   speed ratio %.3g (%.3g-%.3g)\n", name,
                Median(oursTimes) * scale, unit, anchorName, Median(anchorTimes) * scale, unit,
                Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return -1;
}

// Peak resident memory that `f` adds, measured in a child process so that runs do not mix: the
// child's peak as the kernel reports it at its exit, less what it held when it began.
long PeakKb(const std::function<void()>& f) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::malloc_trim(0);  // heap the parent freed would otherwise hide the child's growth
        long base = StatusKb("VmRSS:");
        f();
        if (::write(fds[1], &base, sizeof base) != sizeof base) _exit(1);
        _exit(0);
    }
    long base = -1;
    if (::read(fds[0], &base, sizeof base) != sizeof base) base = -1;
    struct rusage usage;
    int status = 0;
    ::wait4(pid, &status, 0, &usage);
    ::close(fds[0]);
    ::close(fds[1]);
    return base < 0 ? -1 : usage.ru_maxrss - base;
}

// Measured first, while the process holds little, so that each child starts small; five
// rounds, the median with the smallest and largest.
void PrintPeakMemory() {
    std::printf("Peak memory of one load of the large file (%ld KB on disk), 5 rounds\n",
                static_cast<long>(
                    std::ifstream(g_files.large, std::ios::ate | std::ios::binary).tellg() / 1024));
    auto peaks = [](const std::function<void()>& load) {
        std::vector<double> kb;
        for (int r = 0; r < 5; ++r) kb.push_back(static_cast<double>(PeakKb(load)));
        std::sort(kb.begin(), kb.end());
        return kb;
    };
    std::vector<double> simple = peaks([] { SimpleIniLoad(g_files.large); });
    auto row = [&](const char* name, const std::vector<double>& kb) {
        std::printf("  %-22s %8.0f KB (%.0f-%.0f)   %.2fx SimpleIni\n", name, kb[2], kb.front(),
                    kb.back(), kb[2] / simple[2]);
    };
    row("ours", peaks([] { OursLoad(g_files.large); }));
    row("SimpleIni", simple);
    row("inih, values kept", peaks([] { InihStoreLoad(g_files.large); }));
    row("inih, values dropped", peaks([] { InihLoad(g_files.large); }));
}

void PrintPairedSummary() {
    std::printf("\nPaired runs (median over rounds)\n");
    Paired(
        "Load large", 5, [] { OursLoad(g_files.large); }, "SimpleIni",
        [] { SimpleIniLoad(g_files.large); });
    Paired(
        "Load large", 5, [] { OursLoad(g_files.large); }, "inih", [] { InihLoad(g_files.large); });
    Paired(
        "Load small", 201, [] { OursLoad(g_files.small); }, "SimpleIni",
        [] { SimpleIniLoad(g_files.small); });
    Paired(
        "Load small", 201, [] { OursLoad(g_files.small); }, "inih",
        [] { InihLoad(g_files.small); });
    Paired(
        "Client sequence small vs parse", 201, [] { OursClientSequence(); }, "inih",
        [] { InihLoad(g_files.small); });
    {
        LoadedOurs ours(g_files.large);
        LoadedSimpleIni simple(g_files.large);
        Paired(
            "Save large", 5, [&] { ours.doc.Save(0, Wide(g_files.largeSaved).c_str()); },
            "SimpleIni", [&] { simple.ini.SaveFile(g_files.largeSaved.c_str()); });
        Paired(
            "10k lookups large", 5, [&] { OursLookups(ours.doc); }, "SimpleIni",
            [&] { SimpleIniLookups(simple.ini); });
    }
    {
        // A fresh document each round: its first lookup in the section indexes the keys.
        std::vector<std::unique_ptr<LoadedOurs>> ours;
        std::vector<std::unique_ptr<LoadedSimpleIni>> simple;
        for (int r = 0; r < 5; ++r) {
            ours.push_back(std::make_unique<LoadedOurs>(g_files.wide));
            simple.push_back(std::make_unique<LoadedSimpleIni>(g_files.wide));
        }
        std::size_t oursRound = 0, simpleRound = 0;
        Paired(
            "Lookup in 100k keys, first 10k", 5, [&] { OursWideLookups(ours[oursRound++]->doc); },
            "SimpleIni", [&] { SimpleIniWideLookups(simple[simpleRound++]->ini); },
            static_cast<double>(kLookups), "us");
        Paired(
            "Lookup in 100k keys, next 10k", 5, [&] { OursWideLookups(ours[0]->doc); }, "SimpleIni",
            [&] { SimpleIniWideLookups(simple[0]->ini); }, static_cast<double>(kLookups), "us");
    }
    for (std::size_t count : {1000, 10000, 100000}) {
        const NewKeys keys = MakeNewKeys(count);
        const std::string name = "Add " + std::to_string(count) + " keys to one section";
        Paired(
            name.c_str(), 5, [&] { OursAddKeys(keys); }, "SimpleIni",
            [&] { SimpleIniAddKeys(keys); }, static_cast<double>(count), "us");
    }
    {
        LoadedOurs ours(g_files.small);
        LoadedSimpleIni simple(g_files.small);
        Paired(
            "Save small", 201, [&] { ours.doc.Save(0, Wide(g_files.smallSaved).c_str()); },
            "SimpleIni", [&] { simple.ini.SaveFile(g_files.smallSaved.c_str()); });
    }
}

}  // namespace

BENCHMARK(BM_Load_Ours_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_SimpleIni_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Inih_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Ours_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load_SimpleIni_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load_Inih_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientSequence_Ours_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_Ours_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_SimpleIni_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Ours_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_SimpleIni_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookups_Ours_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookups_SimpleIni_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddKeys_Ours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddKeys_SimpleIni)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    SetThreadLocale(1033);  // the files are ASCII; any single-byte code page reads them alike
    g_files = MakeBenchFiles();
    for (const auto& [section, key] : g_files.largeKeys)
        g_wideKeys.emplace_back(Wide(section), Wide(key));
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> pick(0, g_files.largeKeys.size() - 1);
    for (std::size_t i = 0; i < kLookups; ++i) g_lookupOrder.push_back(pick(random));
    std::uniform_int_distribution<std::size_t> pickWide(0, g_files.wideKeys.size() - 1);
    for (std::size_t i = 0; i < kLookups; ++i) g_wideLookupOrder.push_back(pickWide(random));

    benchmark::Initialize(&argc, argv);
    PrintPeakMemory();
    benchmark::RunSpecifiedBenchmarks();
    PrintPairedSummary();
    benchmark::Shutdown();
    RemoveBenchFiles(g_files);
    return 0;
}
