#include "client_link.h"

#include <cstring>
#include <cwchar>

namespace netns {
namespace {

constexpr long kDatagramEveryMs = 50;
constexpr long kReconnectAfterMs = 500;
constexpr std::size_t kPayloadBytes = 12;  // send time in microseconds, then its number

std::uint64_t MicrosecondsNow() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

ClientLink::ClientLink(const Options& options, const Report& report)
    : options_(options), report_(report) {
    SetConnectTimeout(options.connectTimeoutMs);
    Connect();
}

void ClientLink::Connect() {
    reconnectAt_ = 0;
    ConnectToServer(nullptr, options_.server->host.c_str(), options_.server->port);
}

bool ClientLink::InWindow(long t) const {
    for (const Window& w : options_.datagramWindows)
        if (t >= w.from && t < w.until) return true;
    return false;
}

void ClientLink::Step(long t, DWORD elapsed) {
    now_ = t;
    if (reconnectAt_ != 0 && t >= reconnectAt_) Connect();
    CorvaneTick(elapsed);
    if (sessions_.empty() || !InWindow(t) || t < nextDatagramAt_) return;
    nextDatagramAt_ = t + kDatagramEveryMs;
    std::vector<std::uint8_t> payload;
    PutU64(payload, MicrosecondsNow());
    const std::uint32_t number = nextPayload_++;
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    SendUdpData(payload.data(), static_cast<DWORD>(payload.size()));
    sessions_.back().sent = m_dwUdpSendSeq;  // numbered only when it went out
}

void ClientLink::OnStatusMessage(int code, const wchar_t* format, ...) {
    if (code == 101) {
        const DWORD reason = GetLastConnectError();
        ++failures_[reason];
        report_.Event(now_, "connect-failed reason=" + std::to_string(reason));
        reconnectAt_ = now_ + kReconnectAfterMs;
    } else if (code == 102) {
        ++closes_;
        report_.Event(now_, "closed");
        reconnectAt_ = now_ + kReconnectAfterMs;
    } else if (code == 0 && std::wcscmp(format, L"连接服务器成功") == 0) {
        report_.Event(now_, "connected");
    } else if (code == 0 && std::wcscmp(format, L"初始化会话信息") == 0) {
        Session session;
        wchar_t to[kUdpAddressUnits] = {};
        if (m_pUdpSocket)
            m_pUdpSocket->LookupAddress(options_.server->host.c_str(), to, kUdpAddressUnits);
        session.udpTo = Narrow(to);
        sessions_.push_back(std::move(session));
        report_.Event(now_, "session n=" + std::to_string(sessions_.size()) +
                                " udp_to=" + sessions_.back().udpTo);
    }
}

void ClientLink::OnConnectionInit(BOOL success) {
    if (!success) report_.Event(now_, "refused-by-server");
}

void ClientLink::OnReceiveUdpData(const void* data, DWORD length) {
    if (sessions_.empty() || length != kPayloadBytes) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Session& session = sessions_.back();
    ++session.delivered;
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i) number |= static_cast<std::uint32_t>(bytes[8 + i]) << (8 * i);
    session.payloads.insert(number);
    session.roundTrips.push_back(static_cast<double>(MicrosecondsNow() - GetU64(bytes)) / 1000.0);
}

void ClientLink::Finish() const {
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const Session& s = sessions_[i];
        report_.Line(
            "link session=" + std::to_string(i + 1) + " udp_to=" + s.udpTo +
            " sent=" + std::to_string(s.sent) + " delivered=" + std::to_string(s.delivered) +
            " distinct=" + std::to_string(s.payloads.size()) + " " + Spread("rtt", s.roundTrips));
    }
    std::string failures;
    for (const auto& [reason, count] : failures_)
        failures += " failed_" + std::to_string(reason) + "=" + std::to_string(count);
    report_.Line("link sessions=" + std::to_string(sessions_.size()) +
                 " closes=" + std::to_string(closes_) + failures);
}

ProbeLink::ProbeLink(const Probe& probe, const Report& report) : probe_(probe), report_(report) {
    SetConnectTimeout(probe.timeoutMs);
}

void ProbeLink::Step(long t, DWORD elapsed) {
    now_ = t;
    if (startedAt_ < 0) {
        startedAt_ = t;
        ConnectToServer(nullptr, probe_.target.host.c_str(), probe_.target.port);
    }
    CorvaneTick(elapsed);
}

void ProbeLink::OnStatusMessage(int code, const wchar_t* format, ...) {
    const bool connected = code == 0 && std::wcscmp(format, L"连接服务器成功") == 0;
    if (code != 101 && !connected) return;
    done_ = true;
    report_.Line("probe name=" + probe_.name +
                 " reason=" + std::to_string(connected ? 0 : GetLastConnectError()) +
                 " after_ms=" + std::to_string(now_ - startedAt_));
}

}  // namespace netns
