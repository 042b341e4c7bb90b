#pragma once
// Internal to the controls: a bitmap kept selected in a memory drawing context for the owner's
// life. The context does not own what is selected into it, so the owner gives the bitmap back
// to GDI itself when it lets go of the context.
#include <platform/afx/afx_gdi.h>

namespace corvaneui {

// Makes `face` a memory context compatible with `like` holding `bitmap`, and takes ownership
// of the bitmap. False (the bitmap deleted, `face` left empty) when GDI refuses.
bool HoldInMemoryDC(CDC& face, CDC& like, HBITMAP bitmap);

// Deletes the context and then the bitmap it held; an empty context is left alone.
void ReleaseMemoryDC(CDC& face);

}  // namespace corvaneui
