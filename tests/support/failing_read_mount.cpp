#include <tests/support/failing_read_mount.h>

#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace test_support {
namespace {
constexpr std::uint64_t kRoot = FUSE_ROOT_ID;
constexpr std::uint64_t kFile = 2;
constexpr std::uint32_t kMaxWrite = 4096;
// The kernel refuses a read of its device into a smaller buffer.
constexpr std::size_t kRequestBuffer = 64 * 1024;

std::string Failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

template <typename T>
const T* Argument(const char* request, std::size_t length) {
    return length >= sizeof(fuse_in_header) + sizeof(T)
               ? reinterpret_cast<const T*>(request + sizeof(fuse_in_header))
               : nullptr;
}
}  // namespace

std::string EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return Failure("unshare(CLONE_NEWNS)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failure("making / private");
    return "";
}

FailingReadMount::FailingReadMount(std::string folder, std::string name, std::string bytes,
                                   std::size_t goodBytes)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      bytes_(std::move(bytes)),
      goodBytes_(std::min(goodBytes, bytes_.size())) {
    device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device_ < 0) {
        problem_ = Failure("opening /dev/fuse");
        return;
    }
    const std::string options = "fd=" + std::to_string(device_) +
                                ",rootmode=40000,user_id=" + std::to_string(::geteuid()) +
                                ",group_id=" + std::to_string(::getegid());
    if (::mount("failing-read", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        problem_ = Failure("mounting a FUSE file system");
        return;
    }
    mounted_ = true;
    server_ = std::thread([this] { Serve(); });
}

FailingReadMount::~FailingReadMount() {
    // Unmounting ends the session: the server's next read of the device fails.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (server_.joinable()) server_.join();
    if (device_ >= 0) ::close(device_);
}

void FailingReadMount::Serve() {
    std::vector<char> request(kRequestBuffer);
    for (;;) {
        const ssize_t got = ::read(device_, request.data(), request.size());
        if (got < 0) {
            // ENOENT: a request the kernel withdrew; EINTR: a signal.
            if (errno == ENOENT || errno == EINTR || errno == EAGAIN) continue;
            return;  // ENODEV: unmounted
        }
        if (static_cast<std::size_t>(got) >= sizeof(fuse_in_header))
            Answer(request.data(), static_cast<std::size_t>(got));
    }
}

void FailingReadMount::Reply(std::uint64_t unique, int error, const void* data, std::size_t size) {
    std::vector<char> reply(sizeof(fuse_out_header) + size);
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(reply.size());
    header.error = -error;
    header.unique = unique;
    std::memcpy(reply.data(), &header, sizeof header);
    if (size) std::memcpy(reply.data() + sizeof header, data, size);
    // A reply to a request the kernel has withdrawn fails with ENOENT: nothing waits for it.
    [[maybe_unused]] ssize_t written = ::write(device_, reply.data(), reply.size());
}

void FailingReadMount::Answer(const char* request, std::size_t length) {
    fuse_in_header in;
    std::memcpy(&in, request, sizeof in);
    auto attributes = [this](std::uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.nlink = node == kRoot ? 2 : 1;
        attr.mode = node == kRoot ? S_IFDIR | 0755 : S_IFREG | 0444;
        attr.size = node == kRoot ? 0 : bytes_.size();
        attr.blocks = (attr.size + 511) / 512;
        attr.uid = ::geteuid();
        attr.gid = ::getegid();
        attr.blksize = 4096;
        return attr;
    };
    switch (in.opcode) {
        case FUSE_INIT: {
            const auto* init = Argument<fuse_init_in>(request, length);
            if (init == nullptr) return Reply(in.unique, EINVAL);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = std::min<std::uint32_t>(init->minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = init->max_readahead;
            out.max_write = kMaxWrite;
            out.max_background = 1;
            out.congestion_threshold = 1;
            out.time_gran = 1;
            return Reply(in.unique, 0, &out, sizeof out);
        }
        case FUSE_LOOKUP: {
            const char* wanted = request + sizeof(fuse_in_header);
            const std::size_t room = length - sizeof(fuse_in_header);
            if (in.nodeid != kRoot || ::strnlen(wanted, room) != name_.size() ||
                name_.compare(0, name_.size(), wanted, name_.size()) != 0)
                return Reply(in.unique, ENOENT);
            fuse_entry_out out{};
            out.nodeid = kFile;
            out.attr = attributes(kFile);
            return Reply(in.unique, 0, &out, sizeof out);
        }
        case FUSE_GETATTR: {
            if (in.nodeid != kRoot && in.nodeid != kFile) return Reply(in.unique, ENOENT);
            fuse_attr_out out{};
            out.attr = attributes(in.nodeid);
            return Reply(in.unique, 0, &out, sizeof out);
        }
        case FUSE_OPEN: {
            const auto* open = Argument<fuse_open_in>(request, length);
            if (open == nullptr || in.nodeid != kFile) return Reply(in.unique, EINVAL);
            if ((open->flags & O_ACCMODE) != O_RDONLY) return Reply(in.unique, EACCES);
            fuse_open_out out{};
            // Past the page cache, so that each read() of the file is one read here.
            out.open_flags = FOPEN_DIRECT_IO;
            return Reply(in.unique, 0, &out, sizeof out);
        }
        case FUSE_READ: {
            const auto* read = Argument<fuse_read_in>(request, length);
            if (read == nullptr) return Reply(in.unique, EINVAL);
            if (read->offset >= bytes_.size()) return Reply(in.unique, 0);
            if (read->offset >= goodBytes_) return Reply(in.unique, EIO);
            const std::size_t size = std::min<std::size_t>(read->size, goodBytes_ - read->offset);
            return Reply(in.unique, 0, bytes_.data() + read->offset, size);
        }
        case FUSE_FLUSH:
        case FUSE_RELEASE:
            return Reply(in.unique, 0);
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return;  // answered by nothing
        default:
            return Reply(in.unique, ENOSYS);
    }
}

}  // namespace test_support
