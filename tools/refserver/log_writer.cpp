#include "log_writer.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace refserver {

struct LogWriter::State {
    int fd;
    std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::string pending;  // whole lines, each ended by a newline
    std::size_t dropped = 0;
    bool writing = false;  // the writer holds a batch taken from `pending`
    bool stopping = false;
    bool broken = false;  // a write failed: nothing more goes out

    // The drop notice goes where the lost lines were; it may pass the capacity by its length.
    void NoteDropsLocked() {
        if (dropped == 0) return;
        pending += "log dropped=" + std::to_string(dropped) + "\n";
        dropped = 0;
    }

    void Run() {
        std::string batch;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !pending.empty() || stopping; });
            if (pending.empty()) return;  // stopping, and everything is out
            batch.swap(pending);
            writing = true;
            lock.unlock();
            const bool ok = WriteAll(batch);
            batch.clear();
            lock.lock();
            writing = false;
            if (!ok) {
                broken = true;
                pending.clear();
            } else if (pending.empty()) {
                NoteDropsLocked();
            }
            changed.notify_all();
        }
    }

    bool WriteAll(const std::string& bytes) const {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
};

LogWriter::LogWriter(int fd, std::size_t capacity) : state_(std::make_shared<State>()) {
    state_->fd = fd;
    state_->capacity = capacity;
    std::thread([state = state_] { state->Run(); }).detach();
}

LogWriter::~LogWriter() {
    if (!finished_) Finish(std::chrono::seconds(1));
}

void LogWriter::Push(const std::string& line) {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.broken || s.stopping) return;
        if (s.pending.size() + line.size() + 1 > s.capacity) {
            ++s.dropped;
            return;
        }
        s.NoteDropsLocked();
        s.pending += line;
        s.pending += '\n';
    }
    s.changed.notify_all();
}

bool LogWriter::Finish(std::chrono::milliseconds timeout) {
    finished_ = true;
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.broken) s.NoteDropsLocked();
    s.stopping = true;
    s.changed.notify_all();
    return s.changed.wait_for(lock, timeout, [&] {
        return s.broken || (s.pending.empty() && !s.writing);
    }) && !s.broken;
}

}  // namespace refserver
