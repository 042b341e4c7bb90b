// Input injection: raw events for the calling thread's queue.
#include <platform/user/display/display.h>
#include <platform/user/windows/internal/window_state.h>

namespace platform::display {

using platform::user::InputKind;
using platform::user::QueueInput;

void InjectMouseMove(int x, int y) {
    QueueInput(InputKind::MouseMove, 0, POINT{x, y}, 0);
}
void InjectMouseDown(int x, int y, int button) {
    QueueInput(InputKind::ButtonDown, button, POINT{x, y}, 0);
}
void InjectMouseUp(int x, int y, int button) {
    QueueInput(InputKind::ButtonUp, button, POINT{x, y}, 0);
}
void InjectKeyDown(UINT virtualKey) {
    QueueInput(InputKind::KeyDown, 0, POINT{}, virtualKey);
}
void InjectKeyUp(UINT virtualKey) {
    QueueInput(InputKind::KeyUp, 0, POINT{}, virtualKey);
}
void InjectKey(UINT virtualKey) {
    InjectKeyDown(virtualKey);
    InjectKeyUp(virtualKey);
}
void InjectChar(wchar_t ch) {
    QueueInput(InputKind::Char, 0, POINT{}, static_cast<UINT>(ch));
}

}  // namespace platform::display
