#pragma once
// The part of the screen that changed, as a few rectangles: overlapping or adjoining ones are
// merged where their bounding box wastes little, and past a handful they become one, so that
// composing and presenting the area costs about as much as the pixels in it.
#include <cstddef>
#include <vector>

#include <platform/base/geometry.h>

namespace platform::display {

class ChangedArea {
public:
    static constexpr std::size_t kMaxRects = 8;

    // Adds a rectangle; an empty one adds nothing.
    void Add(const RECT& r);
    void Add(const ChangedArea& other);
    // Cuts every rectangle to `bounds`, dropping those left empty.
    void ClipTo(const RECT& bounds);
    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    void Clear() { rects_.clear(); }

private:
    std::vector<RECT> rects_;
};

}  // namespace platform::display
