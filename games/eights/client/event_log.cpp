#include "event_log.h"

#include <platform/base/utf8.h>

namespace eights::client {

void EventLog::Line(std::string_view what, std::string_view fields) const {
    std::string line(what);
    if (!tag_.empty()) (line += ' ') += tag_;
    if (!fields.empty()) (line += ' ') += fields;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

std::string EscapedText(std::wstring_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : platform::ToUtf8(text)) {
        if (byte <= ' ' || byte == 0x7F || byte == '%' || byte == '=') {
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace eights::client
