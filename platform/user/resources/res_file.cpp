#include <platform/user/resources/internal/res_file.h>

#include <platform/user/resources/internal/byte_reader.h>

namespace platform {
namespace {

ResId ReadId(ByteReader& in) {
    const BYTE* start = in.here();
    if (in.remaining() >= 2 && start[0] == 0xFF && start[1] == 0xFF) {
        in.U16();
        return ResId::Id(in.U16());
    }
    return ResId::Name(in.Utf16z());
}

bool Fail(std::string* error, std::size_t offset, const char* what) {
    if (error) *error = std::string(what) + " at offset " + std::to_string(offset);
    return false;
}

constexpr std::size_t kFixedTail = 16;  // data version, flags, language, version, characteristics

}  // namespace

bool ParseResFile(const void* data, std::size_t size, std::vector<ResRecord>& records,
                  std::string* error) {
    records.clear();
    const BYTE* bytes = static_cast<const BYTE*>(data);
    std::size_t offset = 0;
    std::vector<ResRecord> out;
    while (offset < size) {
        if (size - offset < 8) return Fail(error, offset, "truncated record header");
        ByteReader sizes(bytes + offset, 8);
        const std::size_t dataSize = sizes.U32();
        const std::size_t headerSize = sizes.U32();
        if (headerSize < 8 + 4 + 4 + kFixedTail || headerSize > size - offset) {
            return Fail(error, offset, "bad header size");
        }
        if (dataSize > size - offset - headerSize) return Fail(error, offset, "data past the end");

        // Fields are read from the header alone, so a name cannot run into the data.
        ByteReader header(bytes + offset, headerSize);
        header.Skip(8);
        ResRecord rec;
        rec.type = ReadId(header);
        rec.name = ReadId(header);
        header.Align4();
        rec.dataVersion = header.U32();
        rec.memoryFlags = header.U16();
        rec.language = header.U16();
        rec.version = header.U32();
        rec.characteristics = header.U32();
        if (!header.ok()) return Fail(error, offset, "header fields past the header size");
        rec.data = bytes + offset + headerSize;
        rec.size = dataSize;

        // The empty record that opens a file has type 0 and name 0 and carries nothing.
        const bool empty = !rec.type.isString && rec.type.id == 0;
        if (!empty) out.push_back(std::move(rec));

        offset += headerSize + dataSize;
        offset += (4 - offset % 4) % 4;  // padding after the last record may be missing
    }
    records = std::move(out);
    return true;
}

}  // namespace platform
