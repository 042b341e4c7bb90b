#pragma once
// Lines written to a descriptor by a thread of its own, so that whoever reports a line never
// waits for the descriptor's reader. Up to `capacity` bytes wait to be written; a line that
// does not fit is dropped and counted, and the next line that fits is preceded by
// "log dropped=N". Once writing fails (the reader went away), lines are discarded.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace refserver {

class LogWriter {
public:
    LogWriter(int fd, std::size_t capacity);
    ~LogWriter();  // Finish with a short wait, unless done already
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues `line` and a newline; never waits for the descriptor.
    void Push(const std::string& line);
    // Waits up to `timeout` until everything queued is written, then ends the writer; true when
    // all of it was written. A reader that does not read cannot hold the caller longer: the
    // writer is then left blocked, and ends with the process.
    bool Finish(std::chrono::milliseconds timeout);

private:
    struct State;  // shared with the writer thread, which may outlive this object
    std::shared_ptr<State> state_;
    bool finished_ = false;
};

}  // namespace refserver
