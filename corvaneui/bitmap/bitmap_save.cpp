// Saving the image as an uncompressed BMP file at a depth chosen from the display.
#include <corvaneui/bitmap/CBitmapEx.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <platform/kernel/file.h>
#include <platform/kernel/replace_file.h>

#include <corvaneui/bitmap/internal/gdi_scope.h>

using namespace corvaneui::bitmap;

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
static_assert(kInfoHeaderBytes == 40);
// The info header goes to the file as it lies in memory.
static_assert(std::endian::native == std::endian::little);

// Files keep the indexed depths of small displays; anything richer is stored as 24 bits.
int FileDepthForDisplay() {
    const HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return 0;
    const int bits = ::GetDeviceCaps(display, BITSPIXEL) * ::GetDeviceCaps(display, PLANES);
    ::DeleteDC(display);
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    return 24;
}

void PutLE(BYTE* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// Reads the image's rows, bottom row first, at `depth` into `dib` (info header, colour table,
// rows) through the screen's context with the default palette realized.
bool FetchRows(HBITMAP image, int height, BYTE* dib, std::size_t tableBytes) {
    ScreenDC screen(nullptr);
    if (!screen.get()) return false;
    const HPALETTE defaultPalette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    const HPALETTE previous = ::SelectPalette(screen.get(), defaultPalette, FALSE);
    ::RealizePalette(screen.get());
    const int lines = ::GetDIBits(screen.get(), image, 0, static_cast<UINT>(height),
                                  dib + kInfoHeaderBytes + tableBytes,
                                  reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS);
    if (previous) {
        ::SelectPalette(screen.get(), previous, TRUE);
        ::RealizePalette(screen.get());
    }
    return lines == height;
}

}  // namespace

bool CBitmapEx::SaveBmp(const wchar_t* lpszFileName) {
    if (!HasImage() || !lpszFileName || *lpszFileName == L'\0') return false;
    const int depth = FileDepthForDisplay();
    BITMAP bm;
    if (depth == 0 || !DescribeBitmap(m_bitmap, bm)) return false;

    const std::uint64_t stride = ((std::uint64_t(bm.bmWidth) * depth + 31) / 32) * 4;
    const std::size_t tableBytes = depth <= 8 ? std::size_t(4) << depth : 0;
    const std::uint64_t pixelBytes = stride * std::uint64_t(bm.bmHeight);
    const std::uint64_t fileSize = kFileHeaderBytes + kInfoHeaderBytes + tableBytes + pixelBytes;
    if (fileSize > 0xFFFFFFFFu) return false;  // the size field has 32 bits

    std::vector<BYTE> dib;
    try {
        dib.assign(fileSize - kFileHeaderBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderBytes;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    std::memcpy(dib.data(), &header, sizeof header);
    // Nothing is written unless every row was read: a file of blank rows is no copy.
    if (!FetchRows(m_bitmap, bm.bmHeight, dib.data(), tableBytes)) return false;
    // The reader may have filled in fields that the file leaves at 0.
    std::memcpy(dib.data(), &header, sizeof header);

    BYTE fileHeader[kFileHeaderBytes] = {'B', 'M'};
    PutLE(fileHeader + 2, static_cast<std::uint32_t>(fileSize), 4);
    PutLE(fileHeader + 10, kFileHeaderBytes + kInfoHeaderBytes + tableBytes, 4);

    // The old file stays whole until the new one is complete on disk.
    const HANDLE file = platform::CreateReplacementFileW(lpszFileName);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (!::WriteFile(file, fileHeader, sizeof fileHeader, &written, nullptr) ||
        !::WriteFile(file, dib.data(), static_cast<DWORD>(dib.size()), &written, nullptr)) {
        ::CloseHandle(file);  // discards the temporary file
        return false;
    }
    return platform::CommitReplacementFile(file);
}
