#pragma once
// A file whose reading fails part-way, as one on a failing disk does: a file system of one
// read-only file, served by this process through the kernel's FUSE device, whose reads fail
// with EIO past the first `goodBytes` of the file. It needs root and
// /dev/fuse, and is mounted in a mount namespace of the calling process's own (see
// EnterPrivateMountNamespace), so nothing outside sees it and it goes with the process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

// Moves the calling process into a mount namespace of its own whose mounts reach no other
// namespace. It must be single-threaded (a forked child). Answers why it could not, or "".
std::string EnterPrivateMountNamespace();

class FailingReadMount {
public:
    // Mounts at the existing folder `folder` a file system holding `name`, a file of
    // `bytes.size()` bytes whose first `goodBytes` read as `bytes` (a read across that point
    // answers the bytes before it) and whose reads from there on fail with EIO. Problem() says
    // why it could not be mounted.
    FailingReadMount(std::string folder, std::string name, std::string bytes,
                     std::size_t goodBytes);
    // Unmounts and stops serving.
    ~FailingReadMount();
    FailingReadMount(const FailingReadMount&) = delete;
    FailingReadMount& operator=(const FailingReadMount&) = delete;

    const std::string& Problem() const { return problem_; }

private:
    void Serve();
    // Answers one request of `length` bytes.
    void Answer(const char* request, std::size_t length);
    void Reply(std::uint64_t unique, int error, const void* data = nullptr, std::size_t size = 0);

    std::string folder_, name_, bytes_;
    std::size_t goodBytes_;
    int device_ = -1;
    bool mounted_ = false;
    std::string problem_;
    std::thread server_;
};

}  // namespace test_support
