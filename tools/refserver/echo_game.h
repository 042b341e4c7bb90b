#pragma once
// The reference server's game: every game message goes back to its sender as it came.
#include "game.h"

namespace refserver {

class EchoGame final : public Game {
public:
    void Attach(GameHost& host) override { host_ = &host; }
    void OnMessage(ClientNumber client, std::span<const std::uint8_t> message) override {
        host_->Send(client, message);
    }

private:
    GameHost* host_ = nullptr;
};

}  // namespace refserver
