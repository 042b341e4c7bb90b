#pragma once
// The client's link to the table server: CCorvane with the game's messages. It greets the
// server (the base class's handshake), decodes the server's game messages and hands each to
// the listener, sends the client's messages, and reports the link's status, its sessions and
// its loss. Reconnecting is the session's (session.h): the link only connects when told.
//
// The server closes a client that has sent nothing for its idle time-out (5 minutes unless
// set otherwise), and a player may well sit still that long, waiting for a table to fill or
// reading a message box. So a greeted link that has sent nothing for its keep-alive time asks
// for the table list, the cheapest message the server answers; the answer changes nothing.
#include <cstdint>
#include <string>

#include <corvane/connection/CCorvane.h>
#include <games/eights/protocol/messages.h>

namespace eights::client {

class LinkListener {
public:
    virtual ~LinkListener() = default;
    // Every status message of the library, formatted.
    virtual void OnLinkStatus(int code, const std::wstring& text) = 0;
    // The server accepted the hello and gave a session: its id is this client's peer id.
    virtual void OnLinkSession(std::uint32_t sessionId) = 0;
    // The server refused the hello (wrong version, server full): the link is useless.
    virtual void OnLinkRefused() = 0;
    // The connection could not be made, or it closed.
    virtual void OnLinkLost() = 0;
    // This login was taken over by another (logged in elsewhere, 1154).
    virtual void OnLinkElsewhere() = 0;
    virtual void OnLinkMessage(const protocol::ServerMessage& message) = 0;
};

class GameLink final : public CCorvane {
public:
    explicit GameLink(LinkListener& listener) : listener_(listener) {}

    // How long the link may send nothing before it asks for the table list (0: never).
    void SetKeepAlive(DWORD milliseconds) { keepAliveMs_ = milliseconds; }

    void Connect(const std::wstring& host, unsigned port);
    // The tick, then more ticks of no time while messages keep coming (at most a few dozen), so
    // that a burst of the server's messages is taken in one step of the game's loop.
    void Step(DWORD elapsed);
    // 1 when sent; 0 without a connection.
    int Send(const protocol::ClientMessage& message);
    std::uint32_t SessionId() const { return m_dwSessionId; }
    bool HasSession() const { return m_dwSessionId != 0 && IsConnectionOpened(); }

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override;
    void OnConnectionInit(BOOL success) override;
    void OnReceiveTcpData(const void* data, DWORD length) override;

private:
    LinkListener& listener_;
    bool tookMessage_ = false;  // in this tick
    DWORD keepAliveMs_ = 0;
    DWORD quietMs_ = 0;  // tick time since the last message sent
};

}  // namespace eights::client
