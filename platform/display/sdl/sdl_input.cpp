// SDL events into the window system's input: mouse and keys at screen coordinates, window
// closing and exposure.
#include <SDL.h>
#include <SDL_syswm.h>

#include <utility>

#include <platform/base/utf8.h>
#include <platform/display/sdl/internal/sdl_backend.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/message_queue.h>

namespace platform::display {
namespace {

// 0 for the left button, 1 for the right, -1 for buttons the window system has no use for.
int ButtonIndex(Uint8 sdlButton) {
    if (sdlButton == SDL_BUTTON_LEFT) return 0;
    if (sdlButton == SDL_BUTTON_RIGHT) return 1;
    return -1;
}

}  // namespace

void SdlBackend::NoteSystemEvent(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg->msg.x11.event;
    switch (x.type) {
        case MotionNotify:
            pointer_ = POINT{x.xmotion.x_root, x.xmotion.y_root};
            break;
        case ButtonPress:
        case ButtonRelease:
            pointer_ = POINT{x.xbutton.x_root, x.xbutton.y_root};
            break;
        case EnterNotify:
        case LeaveNotify:
            pointer_ = POINT{x.xcrossing.x_root, x.xcrossing.y_root};
            break;
        default:
            return;
    }
    pointerKnown_ = true;
#else
    (void)event;
#endif
}

// The desktop position of a mouse event. While a drag moves a window under the pointer, the
// event's window-relative position refers to where the window was when X made the event, which
// need not be where SDL has it now, and SDL's global mouse state may lag behind the pointer (it
// is refreshed only by raw input events); the X event's own desktop position is exact. Without
// it (no X event came with this one), the window-relative position is placed on the window as
// SDL has it.
POINT SdlBackend::TakePointerOfEvent(unsigned windowId, int x, int y) {
    if (std::exchange(pointerKnown_, false)) return pointer_;
    int left = 0, top = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowPosition(window, &left, &top);
    }
    return POINT{left + x, top + y};
}

UINT VirtualKeyOfSdlKey(int key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        default:
            return 0;
    }
}

bool CharComesFromKeyDown(wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
           ch == L' ';
}

void SdlBackend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_SYSWMEVENT:
            NoteSystemEvent(event);
            break;
        case SDL_MOUSEMOTION: {
            const POINT pt =
                TakePointerOfEvent(event.motion.windowID, event.motion.x, event.motion.y);
            InjectMouseMove(pt.x, pt.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = ButtonIndex(event.button.button);
            if (button < 0) break;
            const POINT pt =
                TakePointerOfEvent(event.button.windowID, event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                InjectMouseDown(pt.x, pt.y, button);
            } else {
                InjectMouseUp(pt.x, pt.y, button);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const UINT vk = VirtualKeyOfSdlKey(event.key.keysym.sym);
            if (!vk) break;
            if (event.type == SDL_KEYDOWN) {
                InjectKeyDown(vk);
            } else {
                InjectKeyUp(vk);
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (const wchar_t ch : platform::FromUtf8(event.text.text)) {
                if (!CharComesFromKeyDown(ch)) InjectChar(ch);
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                if (HWND hwnd = WindowOf(event.window.windowID)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The surface still holds the last frame; X only lost what it showed.
                if (SDL_Window* window = SDL_GetWindowFromID(event.window.windowID)) {
                    SDL_UpdateWindowSurface(window);
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace platform::display
