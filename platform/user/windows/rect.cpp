#include <platform/user/windows/rect.h>

#include <algorithm>
#include <cstdint>

namespace {

// The original wraps; computing in 64 bits and narrowing (modular since C++20) does the same
// without signed overflow.
LONG Wrap(std::int64_t value) {
    return static_cast<LONG>(value);
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left = Wrap(std::int64_t{rect->left} + dx);
    rect->right = Wrap(std::int64_t{rect->right} + dx);
    rect->top = Wrap(std::int64_t{rect->top} + dy);
    rect->bottom = Wrap(std::int64_t{rect->bottom} + dy);
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left = Wrap(std::int64_t{rect->left} - dx);
    rect->right = Wrap(std::int64_t{rect->right} + dx);
    rect->top = Wrap(std::int64_t{rect->top} - dy);
    rect->bottom = Wrap(std::int64_t{rect->bottom} + dy);
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || Empty(*rect);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT pt) {
    if (!rect) return FALSE;
    return pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst) return FALSE;
    if (!a || !b || Empty(*a) || Empty(*b)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst) return FALSE;
    const bool aEmpty = !a || Empty(*a);
    const bool bEmpty = !b || Empty(*b);
    if (aEmpty && bEmpty) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (aEmpty) {
        *dst = *b;
    } else if (bEmpty) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT cut;
    if (Empty(*a)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    RECT left = *a;
    if (IntersectRect(&cut, a, b)) {
        if (EqualRect(&cut, a)) {
            SetRectEmpty(dst);
            return FALSE;
        }
        if (cut.left == a->left && cut.right == a->right) {
            if (cut.top == a->top)
                left.top = cut.bottom;
            else if (cut.bottom == a->bottom)
                left.bottom = cut.top;
        } else if (cut.top == a->top && cut.bottom == a->bottom) {
            if (cut.left == a->left)
                left.left = cut.right;
            else if (cut.right == a->right)
                left.right = cut.left;
        }
    }
    *dst = left;
    return TRUE;
}
