#include <corvaneui/scene/internal/scene_pass.h>

namespace corvaneui::scene {
namespace {

// Per thread: passes run on the thread that calls them, and deleting an object on this thread
// can only concern the passes of this thread.
thread_local PassCursor* t_innermost = nullptr;

}  // namespace

PassCursor* InnermostPass() {
    return t_innermost;
}

PassScope::PassScope(CGameScene* scene, std::list<CGameObject*>& list)
    : cursor{scene, list.end(), list.end()} {
    cursor.outer = t_innermost;
    t_innermost = &cursor;
}

// Passes end in the reverse order of their start, exceptions included, so the innermost is this.
PassScope::~PassScope() {
    t_innermost = cursor.outer;
}

}  // namespace corvaneui::scene
