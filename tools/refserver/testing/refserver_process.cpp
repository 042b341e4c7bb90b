#include <tools/refserver/testing/refserver_process.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>

namespace refserver_test {
namespace {

// Lines seen, with a wait on their arrival; shared by both modes.
class LineLog {
public:
    void Add(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        arrived_.notify_all();
    }
    void Close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        arrived_.notify_all();
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::size_t Size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_.size();
    }
    // The index of the first line at `from` or later that `match` accepts.
    template <typename Match>
    std::optional<std::size_t> Wait(std::size_t from, std::chrono::milliseconds timeout,
                                    Match match) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock<std::mutex> lock(mutex_);
        for (std::size_t i = from;;) {
            for (; i < lines_.size(); ++i)
                if (match(lines_[i])) return i;
            if (closed_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
                for (; i < lines_.size(); ++i)
                    if (match(lines_[i])) return i;
                return std::nullopt;
            }
        }
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

class InProcessServer final : public RefServer {
public:
    InProcessServer(refserver::Options options, std::unique_ptr<refserver::Game> game)
        : server_(
              std::move(options), [this](const std::string& line) { log_.Add(line); },
              std::move(game)) {}
    ~InProcessServer() override { Stop(); }

    bool Start(std::string* error) {
        if (!server_.Start(error)) return false;
        server_.StartThread();
        return true;
    }
    std::uint16_t TcpPort() const override { return server_.TcpPort(); }
    std::uint16_t UdpPort() const override { return server_.UdpPort(); }
    std::vector<std::string> Command(const std::string& line, std::chrono::milliseconds) override {
        return server_.Command(line);
    }
    std::vector<std::string> Lines() const override { return log_.Lines(); }
    std::optional<std::size_t> WaitForLine(const std::string& text, std::size_t from,
                                           std::chrono::milliseconds timeout) override {
        return log_.Wait(from, timeout,
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    void Stop() override { server_.Stop(); }
    void Kill() override { Stop(); }
    pid_t Pid() const override { return getpid(); }

private:
    LineLog log_;
    refserver::Server server_;
};

bool IsReply(const std::string& line) {
    return line == "ok" || line.rfind("error: ", 0) == 0;
}

// Command output, as opposed to an event ("connect client=1 ..."): "client=1 ...", "stats ...".
bool IsCommandOutput(const std::string& line) {
    const std::size_t equals = line.find('='), space = line.find(' ');
    return line.rfind("stats ", 0) == 0 || (equals != std::string::npos && equals < space);
}

class ProgramServer final : public RefServer {
public:
    ~ProgramServer() override { Stop(); }

    bool Start(const std::string& program, const std::vector<std::string>& options,
               std::string* error);
    std::uint16_t TcpPort() const override { return tcpPort_; }
    std::uint16_t UdpPort() const override { return udpPort_; }
    std::vector<std::string> Command(const std::string& line,
                                     std::chrono::milliseconds timeout) override;
    std::vector<std::string> Lines() const override {
        std::vector<std::string> lines = log_.Lines();
        if (!lines.empty()) lines.erase(lines.begin());  // the listening line
        return lines;
    }
    std::optional<std::size_t> WaitForLine(const std::string& text, std::size_t from,
                                           std::chrono::milliseconds timeout) override {
        const auto found = log_.Wait(from + 1, timeout, [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
        if (!found) return std::nullopt;
        return *found - 1;
    }
    void Stop() override;
    void Kill() override;
    pid_t Pid() const override { return pid_; }

private:
    void ReadOutput();
    void CloseOutput();

    pid_t pid_ = -1;
    int input_ = -1;   // the program's standard input
    int output_ = -1;  // its standard output
    std::thread reader_;
    LineLog log_;
    std::mutex commandMutex_;
    std::uint16_t tcpPort_ = 0, udpPort_ = 0;
};

// The program to start: $CORVANE_REFSERVER, else the one this library was built beside (in the
// project's own build), else "refserver" from the PATH.
std::string ProgramPath() {
    if (const char* chosen = std::getenv("CORVANE_REFSERVER"); chosen && *chosen) return chosen;
#ifdef CORVANE_REFSERVER_PROGRAM
    return CORVANE_REFSERVER_PROGRAM;
#else
    return "refserver";
#endif
}

bool ProgramServer::Start(const std::string& program, const std::vector<std::string>& options,
                          std::string* error) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    std::vector<std::string> args{program};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (pid_ < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    reader_ = std::thread([this] { ReadOutput(); });

    const auto first =
        log_.Wait(0, std::chrono::seconds(10), [](const std::string&) { return true; });
    unsigned tcp = 0, udp = 0;
    if (!first ||
        std::sscanf(log_.Lines()[*first].c_str(), "%*s listening tcp=%u udp=%u", &tcp, &udp) != 2) {
        if (error) *error = "the server program did not start (" + program + ")";
        return false;
    }
    tcpPort_ = static_cast<std::uint16_t>(tcp);
    udpPort_ = static_cast<std::uint16_t>(udp);
    return true;
}

void ProgramServer::ReadOutput() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            log_.Add(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    log_.Close();
}

std::vector<std::string> ProgramServer::Command(const std::string& line,
                                                std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(commandMutex_);
    if (input_ < 0) return {"error: server stopped"};
    const std::size_t from = log_.Size();
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return {"error: cannot write to the server"};
    // Event lines may come between the command's own output and its final reply.
    const auto reply = log_.Wait(from, timeout, IsReply);
    if (!reply) return {"error: no answer from the server"};
    std::vector<std::string> out;
    const std::vector<std::string> lines = log_.Lines();
    for (std::size_t i = from; i <= *reply; ++i) {
        if (i == *reply || IsCommandOutput(lines[i])) out.push_back(lines[i]);
    }
    return out;
}

void ProgramServer::Stop() {
    if (pid_ > 0) {
        if (input_ >= 0) {
            [[maybe_unused]] auto written = write(input_, "quit\n", 5);
        }
        // Waits with a deadline, then insists.
        int status = 0;
        const int signals[] = {0, SIGTERM, SIGKILL};
        for (int signal : signals) {
            if (signal) kill(pid_, signal);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            pid_t done = 0;
            while ((done = waitpid(pid_, &status, WNOHANG)) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                poll(nullptr, 0, 10);
            }
            if (done != 0) break;
        }
        pid_ = -1;
    }
    CloseOutput();
}

void ProgramServer::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    CloseOutput();
}

void ProgramServer::CloseOutput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (reader_.joinable()) reader_.join();
    if (output_ >= 0) close(output_);
    output_ = -1;
}

}  // namespace

std::unique_ptr<RefServer> RefServer::Start(Mode mode, std::vector<std::string> options,
                                            std::string* error) {
    if (mode == Mode::kProgram) return StartProgram("", std::move(options), error);
    return StartInProcess(nullptr, std::move(options), error);
}

std::unique_ptr<RefServer> RefServer::StartProgram(const std::string& path,
                                                   std::vector<std::string> options,
                                                   std::string* error) {
    auto server = std::make_unique<ProgramServer>();
    if (!server->Start(path.empty() ? ProgramPath() : path, options, error)) return nullptr;
    return server;
}

std::unique_ptr<RefServer> RefServer::StartInProcess(std::unique_ptr<refserver::Game> game,
                                                     std::vector<std::string> options,
                                                     std::string* error) {
    const refserver::ParseResult parsed = refserver::ParseOptions(options);
    if (!parsed.options) {
        if (error) *error = parsed.error.empty() ? "--help is not a server" : parsed.error;
        return nullptr;
    }
    auto server = std::make_unique<InProcessServer>(*parsed.options, std::move(game));
    if (!server->Start(error)) return nullptr;
    return server;
}

}  // namespace refserver_test
