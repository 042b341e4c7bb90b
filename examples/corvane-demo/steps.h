#pragma once
// The steps of the demo, in the order main runs them. Each prints what it does and answers
// whether it succeeded.
#include "demo_context.h"
#include "demo_link.h"

namespace demo {

// client.ini: the defaults written back, the server's ports stored, read again into `link`.
bool RunIniStep(DemoContext& context, DemoLink& link);
// The server link from the configuration: handshake, game messages, datagrams, close.
bool RunLinkStep(DemoContext& context, DemoLink& link);
// Three peers: registration, introductions, direct data, one timing out.
bool RunPeerStep(DemoContext& context);
// The card-table scene, its last frame saved as scene.bmp and scene.png.
bool RunSceneStep(DemoContext& context);
// GameMsg with the demo's own message; headless the demo clicks OK itself and saves the screen
// as message.png.
bool RunMessageStep(DemoContext& context);

}  // namespace demo
