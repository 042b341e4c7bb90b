#include <platform/user/dialogs/internal/dialog_template.h>

#include <platform/user/resources/internal/byte_reader.h>

namespace platform {
namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT, also part of DS_SHELLFONT
// The fewest bytes an item takes, so that a forged count cannot reserve much memory.
constexpr std::size_t kMinItemSize[2] = {18, 24};

// A name or an ordinal: 0x0000 none, 0xFFFF then the ordinal, else a zero-terminated string.
ResId ReadSzOrOrd(ByteReader& in) {
    const BYTE* p = in.here();
    if (in.remaining() >= 2 && p[0] == 0xFF && p[1] == 0xFF) {
        in.U16();
        return ResId::Id(in.U16());
    }
    if (in.remaining() >= 2 && p[0] == 0 && p[1] == 0) {
        in.U16();
        return ResId::Id(0);
    }
    return ResId::Name(in.Utf16z());
}

bool Fail(std::string* error, const ByteReader& in, const char* what) {
    if (error) *error = std::string(what) + " at offset " + std::to_string(in.pos());
    return false;
}

bool ReadItem(ByteReader& in, bool extended, DialogItemTemplate& item) {
    in.Align4();
    if (extended) {
        item.helpId = in.U32();
        item.exStyle = in.U32();
        item.style = in.U32();
    } else {
        item.style = in.U32();
        item.exStyle = in.U32();
    }
    item.x = in.S16();
    item.y = in.S16();
    item.cx = in.S16();
    item.cy = in.S16();
    item.id = extended ? in.U32() : in.U16();
    item.windowClass = ReadSzOrOrd(in);
    item.title = ReadSzOrOrd(in);
    const WORD extraSize = in.U16();
    if (!in.ok() || extraSize > in.remaining()) return false;
    item.extra.assign(in.here(), in.here() + extraSize);
    in.Skip(extraSize);
    return in.ok();
}

}  // namespace

std::wstring DialogItemTemplate::ClassName() const {
    if (windowClass.isString) return windowClass.text;
    switch (windowClass.id) {
        case 0x80:
            return L"Button";
        case 0x81:
            return L"Edit";
        case 0x82:
            return L"Static";
        case 0x83:
            return L"ListBox";
        case 0x84:
            return L"ScrollBar";
        case 0x85:
            return L"ComboBox";
        default:
            return L"";
    }
}

bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate& out,
                        std::string* error) {
    out = DialogTemplate{};
    ByteReader in(data, size);
    DialogTemplate t;
    {
        ByteReader peek(data, size);
        const WORD version = peek.U16();
        const WORD signature = peek.U16();
        t.extended = peek.ok() && version == 1 && signature == 0xFFFF;
    }
    if (t.extended) {
        in.Skip(4);
        t.helpId = in.U32();
        t.exStyle = in.U32();
        t.style = in.U32();
    } else {
        t.style = in.U32();
        t.exStyle = in.U32();
    }
    const WORD itemCount = in.U16();
    t.x = in.S16();
    t.y = in.S16();
    t.cx = in.S16();
    t.cy = in.S16();
    t.menu = ReadSzOrOrd(in);
    t.windowClass = ReadSzOrOrd(in);
    t.title = in.Utf16z();
    if (!in.ok()) return Fail(error, in, "truncated dialog header");
    t.hasFont = (t.style & kSetFont) != 0;
    if (t.hasFont) {
        t.pointSize = in.U16();
        if (t.extended) {
            t.weight = in.U16();
            t.italic = in.U8() != 0;
            t.charset = in.U8();
        }
        t.typeface = in.Utf16z();
        if (!in.ok()) return Fail(error, in, "truncated font");
    }
    if (itemCount > in.remaining() / kMinItemSize[t.extended]) {
        return Fail(error, in, "more items than bytes");
    }
    t.items.resize(itemCount);
    for (DialogItemTemplate& item : t.items) {
        if (!ReadItem(in, t.extended, item)) return Fail(error, in, "truncated item");
    }
    out = std::move(t);
    return true;
}

}  // namespace platform
