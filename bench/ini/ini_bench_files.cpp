#include "ini_bench_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string Number(int n, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

}  // namespace

BenchFiles MakeBenchFiles() {
    BenchFiles files;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    files.dir = pattern;
    files.large = files.dir + "/large.ini";
    files.small = files.dir + "/small.ini";
    files.wide = files.dir + "/wide.ini";
    files.largeSaved = files.dir + "/large-saved.ini";
    files.smallSaved = files.dir + "/small-saved.ini";

    std::string large;
    large.reserve(21 << 20);
    large += "; generated for the benchmark\r\n\r\n";
    for (int s = 0; s < 20000; ++s) {
        std::string section = "section_" + Number(s, 5);
        large += "; settings of group " + Number(s, 5) + "\r\n[" + section + "]\r\n";
        for (int k = 0; k < 40; ++k) {
            std::string key = "key_" + Number(k, 2);
            large += key + " = value_" + Number(s, 5) + "_" + Number(k, 2);
            if (k % 8 == 0) large += " ; note " + Number(k, 2);
            large += "\r\n";
            files.largeKeys.emplace_back(section, key);
        }
        large += "\r\n";
    }
    Write(files.large, large);

    std::string small =
        "; game client\r\n\r\n[Server]\r\nServerIP=192.168.0.10 ; lobby\r\nServerPort=7000\r\n\r\n";
    for (int s = 0; small.size() < 6 * 1024; ++s) {
        small += "[Room" + Number(s, 2) + "]\r\n";
        for (int k = 0; k < 12; ++k)
            small += "Option" + Number(k, 2) + " = " + Number(s * 100 + k, 6) + "\r\n";
        small += "\r\n";
    }
    Write(files.small, small);

    std::string wide = "[Big]\r\n";
    for (int k = 0; k < 100000; ++k) {
        files.wideKeys.push_back("key_" + Number(k, 6));
        wide += files.wideKeys.back() + " = value_" + Number(k, 6) + "\r\n";
    }
    Write(files.wide, wide);
    return files;
}

void RemoveBenchFiles(const BenchFiles& files) {
    std::error_code ignored;
    std::filesystem::remove_all(files.dir, ignored);
}
