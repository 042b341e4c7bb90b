#pragma once
// Runs a program in a process of its own, with one environment variable set to a value (or
// removed) and everything else as this process has it, and answers how it exited and what it
// wrote: for settings a library reads once, when it loads.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

struct ChildRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out, err;
};

inline std::string ReadAllAndClose(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(fd);
    return text;
}

// `program` with `variable` set to `value`, or unset when there is none. Its outputs must be
// far smaller than a pipe holds, since they are read only once it has written both.
inline ChildRun RunWithVariable(std::string program, const std::string& variable,
                                const std::optional<std::string>& value) {
    std::vector<std::string> variables;
    const std::string prefix = variable + "=";
    for (char** v = environ; *v; ++v) {
        if (std::string(*v).rfind(prefix, 0) != 0) variables.emplace_back(*v);
    }
    if (value) variables.push_back(prefix + *value);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};

    ChildRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    run.out = ReadAllAndClose(out[0]);
    run.err = ReadAllAndClose(err[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace test_support
