#pragma once
// Between choosing a backend and presenting: a backend just chosen shows nothing yet, so the
// next Present hands it the whole screen.
namespace platform::display {

void PresentWholeScreenNext();

}  // namespace platform::display
