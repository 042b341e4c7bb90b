#include "client_report.h"

#include <algorithm>
#include <cstdio>

namespace netns {

void Report::Event(long t, const std::string& what) const {
    std::printf("event role=%s t=%ld %s\n", role_.c_str(), t, what.c_str());
    std::fflush(stdout);
}

void Report::Line(const std::string& what) const {
    std::printf("report role=%s %s\n", role_.c_str(), what.c_str());
    std::fflush(stdout);
}

std::string Spread(const std::string& name, std::vector<double> values) {
    if (values.empty()) return name + "_count=0";
    std::sort(values.begin(), values.end());
    char text[160];
    std::snprintf(text, sizeof text, "%s_count=%zu %s_min=%.1f %s_median=%.1f %s_max=%.1f",
                  name.c_str(), values.size(), name.c_str(), values.front(), name.c_str(),
                  values[values.size() / 2], name.c_str(), values.back());
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetU64(const std::uint8_t* in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace netns
