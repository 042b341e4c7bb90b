// The game: its sprite and button face from its own resources, the library's other faces from
// the library's, its background from a BMP file; the sprite drawn with its colour key over the
// background. Usage: game ART_FOLDER. Exit status 0 when everything is where it belongs.
#include <cstdio>
#include <string>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_gdi.h>
#include <platform/base/utf8.h>
#include <platform/user/resources/image.h>

namespace {

bool Check(bool ok, const char* what) {
    std::printf("%s: %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: game ART_FOLDER\n", stderr);
        return 2;
    }
    CBitmapEx sprite, ownFace, libraryFace;
    bool ok = Check(sprite.LoadBitmapW(L"SPRITE") && sprite.GetWidth() == 16, "own sprite");
    ok = Check(ownFace.LoadBitmapW(L"BTNU") && ownFace.GetWidth() == 10, "own BTNU first") && ok;
    ok =
        Check(libraryFace.LoadBitmapW(L"BTND") && libraryFace.GetWidth() == 72, "library's BTND") &&
        ok;

    const std::wstring path = platform::FromUtf8(std::string(argv[1]) + "/background.bmp");
    CBitmap background;
    background.Attach(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!Check(background.m_hObject != nullptr, "background from its file")) return 1;

    CClientDC screen(nullptr);
    CDC frame, scratch;
    frame.CreateCompatibleDC(&screen);
    scratch.CreateCompatibleDC(&screen);
    CBitmap* previous = frame.SelectObject(&background);
    sprite.DrawTransparent(&frame, 8, 8, RGB(255, 0, 255), &scratch);
    ok = Check(frame.GetPixel(16, 16) == RGB(30, 60, 200) &&
                   frame.GetPixel(8, 8) == RGB(20, 110, 50) &&
                   frame.GetPixel(30, 30) == RGB(20, 110, 50),
               "sprite over the background") &&
         ok;
    frame.SelectObject(previous);
    return ok ? 0 : 1;
}
