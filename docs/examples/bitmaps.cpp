// Art for a game: a strip of card faces from the program's own resources (art/examples.rc,
// compiled in by corvane_add_resources), drawn frame by frame with a transparent colour, over a
// background read from a BMP file at run time (art/felt.bmp, relative to the working folder).
#include <cstdio>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/afx/afx_gdi.h>
#include <platform/user/resources/image.h>

int main() {
    // [docs:resource]
    CBitmapEx cards;
    if (!cards.LoadBitmapW(L"CARDS")) {  // from the program's or a library's resources
        std::puts("no bitmap CARDS in the program's resources");
        return 1;
    }
    cards.SetFrameSize(40, 56);  // frames side by side, row after row
    // [docs-end:resource]

    // [docs:file]
    // A BMP file, loaded in the display's format; the CBitmap owns it from here.
    CBitmap felt;
    felt.Attach(LoadImageW(nullptr, L"art/felt.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (felt.m_hObject == nullptr) {
        std::puts("art/felt.bmp does not load");
        return 1;
    }
    BITMAP size{};
    felt.GetObject(sizeof size, &size);
    // [docs-end:file]

    // [docs:draw]
    // A frame in the screen's format, drawn off screen: the background, then four cards.
    CClientDC screen(nullptr);
    CDC frame, scratch;
    frame.CreateCompatibleDC(&screen);
    scratch.CreateCompatibleDC(&screen);  // one scratch context for every draw
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, size.bmWidth, size.bmHeight);
    CBitmap* previous = frame.SelectObject(&canvas);
    CBitmap* before = scratch.SelectObject(&felt);
    frame.BitBlt(0, 0, size.bmWidth, size.bmHeight, &scratch, 0, 0, SRCCOPY);
    scratch.SelectObject(before);
    for (int card = 0; card < 4; ++card)
        cards.DrawFrameTransparent(&frame, 10 + 45 * card, 20, card + 1, RGB(255, 0, 255),
                                   &scratch);
    // [docs-end:draw]

    // The cards cover the felt, but not at their transparent (magenta) corners.
    const COLORREF feltColour = frame.GetPixel(100, 10);
    const bool drawn = frame.GetPixel(75, 48) != feltColour && frame.GetPixel(55, 20) == feltColour;
    frame.SelectObject(previous);
    std::printf("cards %d x %d in frames of 40 x 56, felt %d x %d: %s\n", cards.GetWidth(),
                cards.GetHeight(), static_cast<int>(size.bmWidth), static_cast<int>(size.bmHeight),
                drawn ? "drawn" : "NOT drawn");
    return drawn ? 0 : 1;
}
