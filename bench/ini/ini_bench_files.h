#pragma once
// The INI files the benchmark reads: generated into a temporary directory, removed at exit.
#include <string>
#include <vector>

struct BenchFiles {
    std::string dir;
    std::string large;       // 20k sections x 40 keys, comments, blank lines, CR LF (~20 MB)
    std::string small;       // a game client's file, ~6 KB
    std::string wide;        // one section [Big] of 100,000 keys (~3 MB)
    std::string largeSaved;  // where saves of the large file go
    std::string smallSaved;
    std::vector<std::pair<std::string, std::string>>
        largeKeys;                      // every section/key of the large file
    std::vector<std::string> wideKeys;  // every key of the wide file
};

BenchFiles MakeBenchFiles();
void RemoveBenchFiles(const BenchFiles& files);
