#pragma once
// The server's own player, which moves for a seat whose player has gone or is silent past the
// turn time-out, and which bots and hints may use as they are. It sheds points: of the legal
// cards it plays the one that would cost most if kept, an 8 last (naming the suit it holds
// most of), and it draws or passes only when it must.
#include "hand.h"

namespace eights {

// The move for `seat`, which must be the seat on turn of a hand in play.
Move ChooseMove(const Hand& hand, int seat);

}  // namespace eights
