#pragma once
// Builds the bytes of a compiled resource file (.res) for tests, the same layout a resource
// compiler writes: the empty opening record, then one record per resource, 4-byte aligned.
#include <string>
#include <vector>

#include <platform/user/resources/internal/res_file.h>

namespace testing_res {

struct Resource {
    platform::ResId type;
    platform::ResId name;
    WORD language = 0;
    std::string data;
};

inline void PutU16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutU32(std::string& out, unsigned v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline void PutId(std::string& out, const platform::ResId& id) {
    if (id.isString) {
        for (wchar_t c : id.text) PutU16(out, static_cast<unsigned>(c));
        PutU16(out, 0);
    } else {
        PutU16(out, 0xFFFF);
        PutU16(out, id.id);
    }
}

inline void Pad4(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

inline std::string Record(const Resource& r) {
    std::string names;
    PutId(names, r.type);
    PutId(names, r.name);
    Pad4(names);
    std::string rec;
    PutU32(rec, static_cast<unsigned>(r.data.size()));
    PutU32(rec, static_cast<unsigned>(8 + names.size() + 16));
    rec += names;
    PutU32(rec, 0);       // data version
    PutU16(rec, 0x1030);  // memory flags
    PutU16(rec, r.language);
    PutU32(rec, 0);  // version
    PutU32(rec, 0);  // characteristics
    rec += r.data;
    Pad4(rec);
    return rec;
}

inline std::string BuildRes(const std::vector<Resource>& resources) {
    std::string out = Record(Resource{platform::ResId::Id(0), platform::ResId::Id(0), 0, {}});
    for (const Resource& r : resources) out += Record(r);
    return out;
}

// A packed 24-bit bitmap (info header and rows, no file header) of one colour.
inline std::string SolidBitmap(int width, int height, unsigned char r, unsigned char g,
                               unsigned char b) {
    std::string out;
    PutU32(out, 40);
    PutU32(out, static_cast<unsigned>(width));
    PutU32(out, static_cast<unsigned>(height));
    PutU16(out, 1);
    PutU16(out, 24);
    for (int i = 0; i < 6; ++i) PutU32(out, 0);
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        row.resize(static_cast<std::size_t>(stride), '\0');
        out += row;
    }
    return out;
}

}  // namespace testing_res
