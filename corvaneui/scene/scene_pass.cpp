#include <corvaneui/scene/internal/scene_pass.h>

namespace corvaneui::scene {
namespace {

// Per thread: passes and disposals run on the thread that calls them, and deleting an object on
// this thread can only concern the passes of this thread.
thread_local PassCursor* t_innermostPass = nullptr;
thread_local Disposal* t_innermostDisposal = nullptr;

}  // namespace

PassCursor* InnermostPass() {
    return t_innermostPass;
}

PassScope::PassScope(CGameScene* scene, bool update) {
    cursor.scene = scene;
    cursor.update = update;
    cursor.outer = t_innermostPass;
    t_innermostPass = &cursor;
}

// Passes end in the reverse order of their start, exceptions included, so the innermost is this.
PassScope::~PassScope() {
    t_innermostPass = cursor.outer;
}

Disposal* InnermostDisposal() {
    return t_innermostDisposal;
}

DisposalScope::DisposalScope(CGameObject* object) {
    disposal.object = object;
    disposal.outer = t_innermostDisposal;
    t_innermostDisposal = &disposal;
}

DisposalScope::~DisposalScope() {
    t_innermostDisposal = disposal.outer;
}

}  // namespace corvaneui::scene
