#pragma once
// The link's status codes and connect-error reasons with their English descriptions, one row
// each: CorvaneDescribeStatus and CorvaneDescribeConnectError read them, and a docs check holds
// them against the tables of docs/guide-corvane.md ("Diagnostics").
#include <array>
#include <string_view>

#include <corvane/network/INetwork.h>
#include <platform/base/types.h>

namespace corvane::diagnostics {

struct StatusCode {
    int code;
    std::wstring_view meaning;
};

// Every code that CCorvane reports to OnStatusMessage.
inline constexpr std::array kStatusCodes{
    StatusCode{0, L"information: connecting, connected, accepted by the server, session given"},
    StatusCode{10, L"the server refused the client's core version"},
    StatusCode{11, L"the server is full: it serves its most users"},
    StatusCode{100, L"a handshake message from the server was too short to read"},
    StatusCode{101,
               L"the connection to the server could not be made: GetLastConnectError says why"},
    StatusCode{102, L"the server closed the connection"},
    StatusCode{103, L"a value of the configuration file could not be read in the ANSI code page"},
    StatusCode{306, L"the player logged in elsewhere"},
};
inline constexpr std::wstring_view kUnknownStatus = L"unknown status code";

struct ConnectError {
    DWORD reason;
    std::string_view name;  // as INetwork.h spells it
    std::wstring_view meaning;
};

inline constexpr std::array kConnectErrors{
    ConnectError{TCP_CONNECT_NO_ERROR, "TCP_CONNECT_NO_ERROR",
                 L"no connect has failed since the last ConnectToServer"},
    ConnectError{TCP_CONNECT_REFUSED, "TCP_CONNECT_REFUSED",
                 L"the host answered, but nothing listens on the port"},
    ConnectError{TCP_CONNECT_NAME_NOT_FOUND, "TCP_CONNECT_NAME_NOT_FOUND",
                 L"the name has no address, or no host can have it"},
    ConnectError{TCP_CONNECT_UNREACHABLE, "TCP_CONNECT_UNREACHABLE",
                 L"no route to the host or its network"},
    ConnectError{TCP_CONNECT_TIMED_OUT, "TCP_CONNECT_TIMED_OUT",
                 L"no answer within the connect time-out"},
    ConnectError{TCP_CONNECT_OTHER_ERROR, "TCP_CONNECT_OTHER_ERROR",
                 L"the connection could not be made (no socket, a port out of range, ...)"},
};
inline constexpr std::wstring_view kUnknownConnectError = L"unknown connect error";

}  // namespace corvane::diagnostics
