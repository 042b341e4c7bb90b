#pragma once
// The inside of refserver::Server, for the files that implement it: server.cpp (starting,
// stopping, the loop and its thread), server_tcp.cpp (game clients), server_udp.cpp (session
// datagrams and the rendezvous), server_commands.cpp (the command lines).
//
// One round of the loop: wait on the poller; for each ready descriptor do one bounded piece of
// work (take at most kReadBudget bytes from a client, kDatagramsPerRound datagrams, or
// kAcceptsPerRound connections), so that no client can hold the loop, and write to every
// client that has replies with one send each. A client whose replies wait past the output
// budget is not read until they go. Clients that filled their budget the time before
// are served after all the others have been read and answered. Then close what was closed, and
// expire idle clients and silent peers, oldest first, touching only those that expire.
//
// Game messages go to the game (game.h); what it sends is framed and queued like every reply.
// Its timer runs after the round's reads, and the clients that went in a round depart at its
// end, so that the game is never called back from inside its own Send.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "client.h"
#include "endpoint.h"
#include "output_budget.h"
#include "poller.h"
#include "rendezvous.h"
#include "send_budget.h"
#include "server.h"
#include "server_limits.h"

namespace refserver {

using Bytes = std::span<const std::uint8_t>;

class Server::Impl final : public GameHost {
public:
    Impl(Options options, EventSink sink, std::unique_ptr<Game> game);
    ~Impl() { Stop(); }

    bool Start(std::string* error);
    std::uint16_t TcpPort() const { return tcpPort_; }
    std::uint16_t UdpPort() const { return udpPort_; }
    void RunOnce(int timeoutMs);
    void StartThread();
    void Stop();
    std::vector<std::string> Command(const std::string& line);
    bool QuitRequested() const { return quit_; }

    // GameHost.
    void Send(ClientNumber client, Bytes message) override;
    void Event(const std::string& line) override {
        if (sink_) sink_(line);
    }
    TimePoint Now() const override { return now_; }

private:
    // The poller's keys: the server's own three descriptors, then one per client number.
    static constexpr std::uint64_t kWakeKey = 0, kListenKey = 1, kUdpKey = 2, kClientKeys = 3;

    struct PendingCommand {
        std::string line;
        std::promise<std::vector<std::string>> reply;
    };

    void RunQueuedCommands();
    void FailQueuedCommands();

    // Commands (server_commands.cpp): each is a row of CommandTable, with what runs it.
    using Lines = std::vector<std::string>;
    std::vector<std::string> Execute(const std::string& line);
    std::vector<Client*> Targets(const std::string& which, std::string* error);
    std::string StatsLine() const;

public:
    struct CommandRow {
        CommandInfo info;
        // Its output lines, before the "ok"; `targets` are the clients its argument names.
        Lines (*run)(Impl& server, std::span<Client* const> targets);
    };
    static std::span<const CommandRow> CommandTable();

private:
    // TCP clients.
    void AcceptClients();
    void PauseAccept(int error);
    void ResumeAcceptWhenDue();
    int WaitLimit(int timeoutMs) const;
    void ServeClient(Client& client, std::uint32_t events);
    void ReadClient(Client& client);
    void HandleMessages(Client& client);  // those the decoder holds, while it is reading_
    static bool IsClientHandshake(Bytes message);
    void HandleHandshake(Client& client, Bytes message);
    void HandleHello(Client& client, Bytes hello);
    void StartSession(Client& client);
    void EndSession(Client& client);
    void RefuseClient(int fd, const Endpoint& from);
    void MarkHeard(Client& client);
    void SendMessage(Client& client, Bytes message);
    void ExtendEchoRun(Client& client);
    void AppendEchoRun();
    void AppendOutput(Client& client, Bytes bytes);  // framed bytes, written this round
    void QueueFlush(Client& client);
    void FlushQueued();
    void FlushClient(Client& client);
    void DropOutput(Client& client);
    // Reading held back and taken up again as the output budget says (output_budget.h).
    void PauseReading(Client& client);
    void ResumeReading(Client& client);
    void ResumeHeldClients();
    void UpdateInterest(Client& client);
    void CloseClient(Client& client, const char* why);
    void RemoveClosedClients();  // each departs from the game
    void CloseIdleClients();
    std::size_t LiveClients() const { return clients_.size() - closed_.size(); }

    // Datagrams.
    void ReceiveDatagrams();
    void HandleDatagram(Bytes datagram, const Endpoint& from);
    bool EchoSessionDatagram(Bytes datagram, const Endpoint& from);
    void HandleRegister(DWORD id, const Endpoint& from);
    void HandleRequest(DWORD wanted, DWORD own, const Endpoint& from);
    void HandleRelay(Bytes datagram, const Endpoint& from);
    bool SpendOnIntroductions(const Endpoint& requester, const Endpoint& target);
    void SendDatagram(Bytes bytes, const Endpoint& to);

    Options options_;
    EventSink sink_;
    std::unique_ptr<Game> game_;
    Rendezvous rendezvous_;
    SendBudget sendBudget_;
    OutputBudget outputBudget_{kClientOutput, kAddressOutput, kServerOutput};
    std::size_t pausedClients_ = 0;
    bool resumeDue_ = false;  // an address or the server is no longer held
    Poller poller_;
    int listenFd_ = -1, udpFd_ = -1, wakeFd_ = -1;
    std::uint16_t tcpPort_ = 0, udpPort_ = 0;
    TimePoint now_{};  // the round's time, from the options' clock

    std::map<unsigned, std::unique_ptr<Client>> clients_;
    std::map<DWORD, unsigned> sessions_;    // session id -> client number
    std::list<Client*> byActivity_;         // the longest silent first
    std::vector<Client*> flushQueue_;       // clients with replies to write this round
    std::vector<unsigned> closed_;          // closed this round, removed at its end
    Client* reading_ = nullptr;             // the client whose messages are being handled
    Bytes readingMessage_;                  // the message of it being handled
    Bytes echoRun_;                         // its frames sent back as they came, not yet queued
    std::vector<epoll_event> heavyEvents_;  // this round's events of clients served last
    unsigned nextClient_ = 1;
    std::vector<std::uint8_t> readBuffer_ = std::vector<std::uint8_t>(kReadBudget);
    std::vector<std::uint8_t> datagramBuffer_ = std::vector<std::uint8_t>(kMaxDatagram + 1);
    std::random_device random_;

    // Out of descriptors, the listening socket is left out of the poller until a client closes
    // or kAcceptRetry has passed, rather than reported ready on every round.
    bool acceptPaused_ = false;
    bool acceptStarved_ = false;  // "accept paused" reported, no connection taken since
    bool descriptorFreed_ = false;
    std::chrono::steady_clock::time_point acceptRetry_{};

    struct Counters {
        std::uint64_t rounds = 0;
        std::uint64_t refusedClients = 0;  // beyond --max-clients
        std::uint64_t refusedPeers = 0;    // registers beyond the table's limits
        std::uint64_t displacedPeers = 0;  // ids whose place a new register took
        std::uint64_t withheldIntroductions = 0;
        std::uint64_t relayed = 0, withheldRelays = 0;  // datagrams handed on, held back
        std::uint64_t droppedDatagrams = 0;             // longer than kMaxDatagram
        std::uint64_t tcpIn = 0, tcpOut = 0, udpIn = 0, udpOut = 0;  // bytes
    } counters_;

    std::thread thread_;
    std::atomic<bool> stopThread_{false};
    std::atomic<bool> quit_{false};
    std::mutex mutex_;  // guards queue_ and threadRunning_
    std::deque<PendingCommand> queue_;
    bool threadRunning_ = false;
};

}  // namespace refserver
