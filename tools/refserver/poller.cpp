#include "poller.h"

#include <unistd.h>

namespace refserver {

Poller::~Poller() {
    Close();
}

bool Poller::Open() {
    Close();
    fd_ = epoll_create1(EPOLL_CLOEXEC);
    return fd_ >= 0;
}

void Poller::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool Poller::Add(int fd, std::uint32_t events, std::uint64_t key) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    return epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool Poller::Change(int fd, std::uint32_t events, std::uint64_t key) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    return epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &event) == 0;
}

void Poller::Remove(int fd) {
    epoll_ctl(fd_, EPOLL_CTL_DEL, fd, nullptr);
}

std::span<const epoll_event> Poller::Wait(int timeoutMs) {
    // An interrupted wait is an empty round; the caller's loop comes back.
    const int count = epoll_wait(fd_, ready_.data(), static_cast<int>(ready_.size()), timeoutMs);
    if (count <= 0) return {};
    return {ready_.data(), static_cast<std::size_t>(count)};
}

}  // namespace refserver
