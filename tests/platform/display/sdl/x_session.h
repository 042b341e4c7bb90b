#pragma once
// A private X server for the tests of the SDL display (Xvfb on a free display number, learnt
// with -displayfd), and running the X tools (xdotool, ImageMagick's import) against it. The
// programs are run from an argument list, never through a shell.
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sdl_test {

// Whether `program` is an executable file in a folder of PATH.
bool OnPath(const std::string& program);

// Runs the program (found on PATH) with the arguments and waits at most 10 s for it. Answers
// its exit status, or -1 when it could not run or took too long (it is then killed). Its
// standard output goes to `out` when given.
int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr);

class XServer {
public:
    // Starts Xvfb with one 1024x768x24 screen, not listening on TCP. Null, with the reason in
    // `why`, when it cannot start within 10 s.
    static std::unique_ptr<XServer> Start(std::string& why);
    ~XServer();  // stops the server and reaps it
    const std::string& Display() const { return m_display; }

private:
    XServer(pid_t pid, std::string display) : m_pid(pid), m_display(std::move(display)) {}
    pid_t m_pid;
    std::string m_display;
};

}  // namespace sdl_test
