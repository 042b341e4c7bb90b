#pragma once
// What netns_client prints: one line per event and, at the end, one report line per thing the
// harness checks, each as "KIND role=ROLE key=value ..." so that the harness reads them by key.
#include <cstdint>
#include <string>
#include <vector>

namespace netns {

class Report {
public:
    explicit Report(std::string role) : role_(std::move(role)) {}
    // "event role=ROLE t=MS what ..." on standard output, at once.
    void Event(long t, const std::string& what) const;
    // "report role=ROLE what ...".
    void Line(const std::string& what) const;

private:
    std::string role_;
};

// "name_min=A name_median=B name_max=C" of round trips in ms ("name_count=0" when none).
std::string Spread(const std::string& name, std::vector<double> values);

std::string Narrow(const std::wstring& text);

// Little-endian fields of the harness's own payloads.
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value);
std::uint64_t GetU64(const std::uint8_t* in);

}  // namespace netns
