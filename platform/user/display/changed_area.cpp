#include <platform/user/display/internal/changed_area.h>

#include <algorithm>
#include <utility>

namespace platform::display {
namespace {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

long long AreaOf(const RECT& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

RECT Bounding(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Two rectangles are better handled as their bounding box when it adds at most a quarter more
// pixels than the two hold: a chip's old and new place, the rows of a text.
bool WorthMerging(const RECT& a, const RECT& b) {
    const long long both = AreaOf(a) + AreaOf(b);
    return AreaOf(Bounding(a, b)) * 4 <= both * 5;
}

}  // namespace

void ChangedArea::Add(const RECT& r) {
    if (IsEmpty(r)) return;
    RECT adding = r;
    // Each merge may make the grown rectangle worth merging with another one: start over.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (Contains(*it, adding)) return;
            if (Contains(adding, *it) || WorthMerging(*it, adding)) {
                adding = Bounding(*it, adding);
                rects_.erase(it);
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(adding);
    if (rects_.size() > kMaxRects) {
        RECT all = rects_.front();
        for (const RECT& each : rects_) all = Bounding(all, each);
        rects_.assign(1, all);
    }
}

void ChangedArea::Add(const ChangedArea& other) {
    for (const RECT& r : other.rects_) Add(r);
}

void ChangedArea::ClipTo(const RECT& bounds) {
    std::vector<RECT> kept;
    for (const RECT& r : rects_) {
        const RECT cut{std::max(r.left, bounds.left), std::max(r.top, bounds.top),
                       std::min(r.right, bounds.right), std::min(r.bottom, bounds.bottom)};
        if (!IsEmpty(cut)) kept.push_back(cut);
    }
    rects_ = std::move(kept);
}

}  // namespace platform::display
