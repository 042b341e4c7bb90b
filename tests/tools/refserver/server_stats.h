#pragma once
// Reading the server's "stats" line in a test.
#include <string>
#include <vector>

namespace raw_test {

// The stats line among a command's lines (events may come between), or "".
inline std::string StatsLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("stats ", 0) == 0) return line;
    return "";
}

// The number in "name=N" of the stats line, or -1.
inline long long Stat(const std::vector<std::string>& lines, const std::string& name) {
    const std::string line = StatsLine(lines);
    const std::size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 2));
}

}  // namespace raw_test
