#pragma once
// --autoplay: the window plays by itself as its player would, with the mouse. Once the cards
// have come to rest and its pause (--think) is over, it moves the pointer and clicks where the
// player would: Sit and Ready, a card to lift it and again to play it (and the suit for an 8),
// Draw and Pass; what it clicks is the rules' own bot's choice (BotMove). The clicks are input
// of the window system, so they go the way of a person's clicks. It waits while a message box
// is up.
#include <platform/base/geometry.h>

#include "session.h"
#include "table_scene.h"

namespace eights::client {

class AutoPlayer {
public:
    AutoPlayer(const Session& session, const TableScene& scene, int thinkMs)
        : session_(session), scene_(scene), thinkMs_(thinkMs) {}
    // `buttonsShown[b]`: whether button b of the layout is on the window now.
    void Step(DWORD elapsed, const bool (&buttonsShown)[4]);

private:
    void Click(const RECT& rect);

    const Session& session_;
    const TableScene& scene_;
    int thinkMs_;
    int waited_ = 0;
};

}  // namespace eights::client
