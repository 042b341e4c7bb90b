#pragma once
// The local host's address as text: the first IPv4 address of an interface that is up and not
// a loopback, else "127.0.0.1".
#include <string>

namespace network {

std::wstring LocalHostAddress();

}  // namespace network
