// Arbitrary bytes as a compiled resource file, as a dialog template and as a bitmap: every
// reader must answer without reading outside the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/user/dialogs/internal/dialog_template.h>
#include <platform/user/resources/internal/res_file.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>

namespace {

void ReadBitmap(const void* data, std::size_t size, bool file) {
    platform::DibView dib;
    if (!(file ? platform::DecodeBmpFile(data, size, dib)
               : platform::DecodePackedDib(data, size, dib))) {
        return;
    }
    // Corners and a sparse grid touch the first and last rows and the row ends.
    const int stepX = dib.width / 16 + 1, stepY = dib.height / 16 + 1;
    for (int y = 0; y < dib.height; y += stepY) {
        for (int x = 0; x < dib.width; x += stepX) platform::DibPixel(dib, x, y);
        platform::DibPixel(dib, dib.width - 1, y);
    }
    platform::DibPixel(dib, dib.width - 1, dib.height - 1);
}

void ReadTemplate(const void* data, std::size_t size) {
    platform::DialogTemplate t;
    if (platform::ReadDialogTemplate(data, size, t)) {
        for (const auto& item : t.items) item.ClassName();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copies of exactly `size` bytes, so that the sanitizer sees any read past the end.
    const std::vector<std::uint8_t> bytes(data, data + size);
    ReadTemplate(bytes.data(), bytes.size());
    ReadBitmap(bytes.data(), bytes.size(), false);
    ReadBitmap(bytes.data(), bytes.size(), true);

    std::vector<platform::ResRecord> records;
    if (!platform::ParseResFile(bytes.data(), bytes.size(), records)) return 0;
    for (const platform::ResRecord& r : records) {
        const std::vector<std::uint8_t> payload(r.data, r.data + r.size);
        ReadTemplate(payload.data(), payload.size());
        ReadBitmap(payload.data(), payload.size(), false);
    }
    // Through the module table, as the program's own resources would be.
    const HMODULE module = reinterpret_cast<HMODULE>(std::uintptr_t{0x5000});
    if (platform::RegisterModuleResources(module, bytes.data(), bytes.size())) {
        wchar_t text[32];
        for (UINT id = 0; id < 48; ++id) LoadStringW(module, id, text, 32);
        FindResourceW(module, L"BTNU", RT_BITMAP);
        FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(6000), 2052);
        platform::UnregisterModuleResources(module);
    }
    return 0;
}
