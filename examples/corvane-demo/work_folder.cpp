#include "work_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace demo {

std::string PrepareWorkFolder(const std::string& requested, std::string& error) {
    namespace fs = std::filesystem;
    if (requested.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
        pattern += "/corvane-demo-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            error = "cannot make a folder like " + pattern + ": " + std::strerror(errno);
            return {};
        }
        return buffer.data();
    }
    std::error_code ec;
    if (fs::is_directory(requested, ec)) return requested;
    if (fs::exists(requested, ec)) {
        error = requested + " exists and is not a folder";
        return {};
    }
    if (!fs::create_directories(requested, ec)) {
        error = "cannot make " + requested + ": " + ec.message();
        return {};
    }
    return requested;
}

}  // namespace demo
