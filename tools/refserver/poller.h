#pragma once
// A level-triggered epoll set: each descriptor is registered with a 64-bit key that comes back
// with its events, so that a round costs the descriptors that are ready and nothing for the
// idle ones.
#include <sys/epoll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace refserver {

class Poller {
public:
    Poller() = default;
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    // False with errno set when the set cannot be made.
    bool Open();
    void Close();
    bool Add(int fd, std::uint32_t events, std::uint64_t key);
    bool Change(int fd, std::uint32_t events, std::uint64_t key);
    void Remove(int fd);
    // The ready descriptors, waiting up to `timeoutMs` (-1: without end) for the first one.
    std::span<const epoll_event> Wait(int timeoutMs);

private:
    int fd_ = -1;
    std::vector<epoll_event> ready_ = std::vector<epoll_event>(1024);
};

}  // namespace refserver
