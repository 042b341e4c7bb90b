#pragma once
// Runs a program in a process of its own, with its arguments, some environment variables set
// (or removed) and everything else as this process has it: started to be read as it goes
// (Spawn), or run to its end with what it wrote (Run, RunWithVariable). For programs under
// test, and for settings a library reads once, when it loads.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {

// Where a child's standard error goes.
enum class ErrorOutput {
    kOwnPipe,     // a pipe of its own (SpawnedChild::err)
    kWithOutput,  // the pipe of its standard output
    kInherited,   // this process's standard error
};

struct ChildCommand {
    std::vector<std::string> argv;  // the program's path first
    // Variables set to a value, or removed when there is none.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    ErrorOutput error = ErrorOutput::kOwnPipe;
};

// A started child: its process id (-1 when it could not be started) and the read ends of its
// pipes (-1 where there is none), which the caller closes.
struct SpawnedChild {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Starts `command`. The pipes do not reach other children started meanwhile, so that each one's
// end of input comes when its own child ends. Everything the child needs is made before it
// starts and posix_spawn runs nothing else in it, so other threads may hold any lock then (the
// allocator's included).
inline SpawnedChild Spawn(const ChildCommand& command) {
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable(*v);
        bool changed = false;
        for (const auto& [name, value] : command.environment)
            changed = changed || variable.rfind(name + "=", 0) == 0;
        if (!changed) variables.push_back(variable);
    }
    for (const auto& [name, value] : command.environment)
        if (value) variables.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = command.argv;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    SpawnedChild child;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (words.empty() || pipe2(out, O_CLOEXEC) != 0) return child;
    if (command.error == ErrorOutput::kOwnPipe && pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (command.error == ErrorOutput::kOwnPipe)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (command.error == ErrorOutput::kWithOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const bool spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (err[1] >= 0) close(err[1]);
    if (!spawned) {
        close(out[0]);
        if (err[0] >= 0) close(err[0]);
        return child;
    }
    return {pid, out[0], err[0]};
}

struct ChildRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out, err;
};

// Runs `command` to its end: what it wrote on each output (both in `out` for kWithOutput).
inline ChildRun Run(const ChildCommand& command) {
    ChildRun run;
    const SpawnedChild child = Spawn(command);
    if (child.pid < 0) return run;
    // Both pipes at once, so that neither fills while the other is waited on.
    std::vector<std::pair<int, std::string*>> open{{child.out, &run.out}};
    if (child.err >= 0) open.emplace_back(child.err, &run.err);
    while (!open.empty()) {
        std::vector<pollfd> fds;
        for (const auto& [fd, text] : open) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                open[i].second->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    int status = 0;
    if (waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// `program` with `variable` set to `value`, or unset when there is none.
inline ChildRun RunWithVariable(std::string program, const std::string& variable,
                                const std::optional<std::string>& value) {
    return Run({{std::move(program)}, {{variable, value}}, ErrorOutput::kOwnPipe});
}

}  // namespace test_support
