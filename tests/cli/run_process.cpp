/*
 * Starts a child with pipes or files as its standard streams, serves the pipes from a single poll
 * loop, then reaps it. A descriptor of -1 means closed, and the loop ends once the input end and
 * both output ends are in that state. Failures of pipe2, posix_spawn, poll and waitpid throw,
 * while a child's own failure shows only in the exit code.
 */
#include "cli/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace roots::testing {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Close-on-exec keeps the child from inheriting spare ends; holding the write end of its own
// input, it would never see end of file. The dup2 copies lack the flag and survive.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe2");
        read = fds[0];
        write = fds[1];
    }
};

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool IsLocaleVariable(std::string_view entry) {
    return entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=");
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    // A child that exits before reading all its input must fail the test by
    // its output, not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!IsLocaleVariable(*e)) environment.emplace_back(*e);
    }
    environment.insert(environment.end(), options.localeEnvironment.begin(), options.localeEnvironment.end());
    std::vector<char*> envp;
    // Pointers are taken only once the vector is complete, because growth could move the strings.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStorage{program};
    argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvStorage) argv.push_back(a.data());
    argv.push_back(nullptr);

    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdinPath.empty()) {
        posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdinPath.c_str(), O_RDONLY, 0);
    }
    if (options.stdoutPath.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    } else {
        // Without O_CREAT the file must already exist.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutPath.c_str(), O_WRONLY | O_TRUNC, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, reading that pipe would never reach end of file.
    CloseFd(in.read);
    CloseFd(out.write);
    CloseFd(err.write);
    if (spawnError != 0) {
        // posix_spawn returns its error, but Fail reads errno.
        errno = spawnError;
        Fail("posix_spawn " + program);
    }

    ProcessResult result;
    std::string_view input = options.input;
    if (input.empty()) CloseFd(in.write);
    // POLLOUT promises only some room, so a blocking write of a large input could stall while the
    // child waits for its output to be read.
    if (in.write >= 0) fcntl(in.write, F_SETFL, O_NONBLOCK);
    char block[65536];
    while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        if (in.write >= 0) fds[count++] = {in.write, POLLOUT, 0};
        if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
        if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            Fail("poll");
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Hang-ups and errors also count: the read or write that follows then closes the end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in.write) {
                const ssize_t n = write(in.write, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) CloseFd(in.write);
                continue;
            }
            // A reference to the pipe's own field, so that CloseFd's -1 reaches the loop
            // condition.
            int& fd = fds[i].fd == out.read ? out.read : err.read;
            std::string& sink = fds[i].fd == out.read ? result.out : result.err;
            const ssize_t n = read(fd, block, sizeof block);
            if (n > 0) {
                sink.append(block, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                CloseFd(fd);
            }
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) Fail("waitpid");
    }
    // For example, a child ended by SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace roots::testing
