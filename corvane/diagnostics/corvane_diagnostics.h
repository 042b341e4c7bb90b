#pragma once
// Diagnostics for developers, beside the system's own (Chinese) status texts, which stay as
// they are: English descriptions of the link's status codes and connect-error reasons, the
// counters that a link (CCorvane) and a peer table (CCorvaneP2P) keep, and a log of their
// events on standard error.
//
// The log: the environment variable CORVANE_LOG, read once when the library loads, names what
// to log, in words separated by commas or spaces: "link" (CCorvane), "peer" (CCorvaneP2P), "1"
// or "all" (both), in any case; unset, empty or "0" logs nothing, and a word it does not know
// is named in one line on standard error. Each event is one line on standard error:
//     corvane 5821.204117 link#1: connecting to 127.0.0.1:7000
// with the monotonic clock's seconds, the object (its class and a number counted from 1 per
// class and process) and the event. Lines name addresses, ports, ids, message types and
// lengths, never the bytes of a message, a session's id or tag. Off, the log costs each event
// one test of a flag.
#include <platform/base/export.h>
#include <platform/base/types.h>

// What an object has done since it was made; GetCounters of CCorvane and CCorvaneP2P answers a
// copy. Sent counts what the component took (its send answered true); received counts what
// was taken from the component, dropped ones included. Bytes are those of messages and
// datagrams as the library hands them over and takes them (the component's framing excluded).
// Fields that do not apply to a class stay 0.
struct SCorvaneCounters {
    ULONGLONG qwMessagesSent;  // TCP messages, the hello included (CCorvane)
    ULONGLONG qwMessageBytesSent;
    ULONGLONG qwMessagesReceived;  // TCP messages, each handed to OnReceiveTcpData
    ULONGLONG qwMessageBytesReceived;
    ULONGLONG qwDatagramsSent;  // UDP datagrams of every kind
    ULONGLONG qwDatagramBytesSent;
    ULONGLONG qwDatagramsReceived;
    ULONGLONG qwDatagramBytesReceived;
    // Received datagrams that a filter dropped. CCorvane: too short for a session datagram,
    // of another session, not newer than the last accepted, or not from the server.
    // CCorvaneP2P: control messages and relayed datagrams it did not take (too short, from the
    // wrong sender, for no peer in session), and data from a sender that is no peer (Receive
    // answers 0 for it).
    ULONGLONG qwDatagramsDropped;
    DWORD dwPeersIntroduced;  // peer sessions opened (CCorvaneP2P)
    DWORD dwPeersTimedOut;    // peer sessions closed by the idle limit (CCorvaneP2P)
    // The last round trip measured, in microseconds of the monotonic clock, the ticks' delay
    // included; 0 until one is. CCorvane: from the connected event, on which the hello goes
    // out, to the server's answer, its init result or "server full" (once per connection).
    // CCorvaneP2P: from a peer request to the introduction of the id it asked for, counted from the
    // first of the requests for that id sent within 10 s (a game that sends to an unknown peer asks
    // on every send).
    DWORD dwLastRoundTripUs;
};

// An English description of a status code that CCorvane reports to OnStatusMessage ("the
// server closed the connection" for 102). A code the library does not report gives "unknown
// status code". The text is static.
extern "C" CORVANE_API const wchar_t* CorvaneDescribeStatus(int code);
// An English description of a connect-error reason (TCP_CONNECT_* of INetwork.h, as
// CCorvane::GetLastConnectError answers it). Another value gives "unknown connect error".
extern "C" CORVANE_API const wchar_t* CorvaneDescribeConnectError(DWORD reason);
