/*
 * Starts outside programs without a shell, either leaving them running with their output on a pipe
 * or collecting their output within a time limit. On POSIX systems both ways go through one spawn
 * helper, and the parent closes its copy of each write end right afterwards, because a reader sees
 * the end of the stream only when no write end is left open. Descriptors and process ids then pass
 * to owning objects that use -1 for nothing held, and a child has to be waited for once so that it
 * does not stay behind as a zombie.
 */
#include "game/state/video/video_process.hpp"

#if defined(_WIN32)

namespace kelbo::game {

// TODO: the Windows process layer (CreateProcessW with an argument vector
// quoted for the command line, pipes, TerminateProcess, WaitForSingleObject);
// until it exists no outside program starts and videos are skipped.
OutputPipe& OutputPipe::operator=(OutputPipe&& other) noexcept {
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}
OutputPipe::~OutputPipe() = default;
bool OutputPipe::read_exact(std::span<std::uint8_t>) {
    return false;
}
void OutputPipe::close() {
    fd_ = -1;
}
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    return *this;
}
void ChildProcess::kill_and_wait() {
    pid_ = -1;
}
std::optional<StartedProgram> start_program(const std::string&, const std::vector<std::string>&,
                                            bool) {
    return std::nullopt;
}
std::optional<std::string> run_captured(const std::string&, const std::vector<std::string>&,
                                        std::chrono::milliseconds) {
    return std::nullopt;
}

}  // namespace kelbo::game

#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

// Declared outside the namespace so that it names the C library's variable; through it children
// inherit the game's environment.
extern char** environ;

namespace kelbo::game {

namespace {

// Plain numbers that do not close themselves: each path through the callers must close both ends
// or hand them on.
struct Pipe {
    int read = -1;
    int write = -1;
};

std::optional<Pipe> make_pipe() {
    int fds[2];
    // Close-on-exec, so no child inherits another child's pipe ends; the
    // child's own end is duplicated onto its standard stream, which clears
    // the flag there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    return Pipe{fds[0], fds[1]};
}

// Resets the caller's variable, so closing twice is harmless and a number reused by the system is
// not closed by mistake.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Spawns with stdin on /dev/null and stdout/stderr on the given pipe ends
// (or /dev/null when -1).
std::optional<pid_t> spawn(const std::string& program, const std::vector<std::string>& args,
                           int out_fd, int err_fd) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // The pointers borrow from program and args, which outlive the call. The list must end with a
    // null pointer, and each argument arrives as one piece, spaces included.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // Looks the program up in PATH. Failure comes back as the return value, not through errno.
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    return pid;
}

void wait_for(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait, and giving up then would leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

OutputPipe& OutputPipe::operator=(OutputPipe&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OutputPipe::~OutputPipe() {
    close();
}

void OutputPipe::close() {
    close_fd(fd_);
}

// A pipe hands over what it has at the moment, so one frame of 1,228,800 bytes normally takes many
// reads. False means that the stream ended or failed first, and the buffer may then be partly
// filled.
bool OutputPipe::read_exact(std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        kill_and_wait();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

void ChildProcess::kill_and_wait() {
    // A pid of 0 or -1 must not reach kill, where it would address a whole group of processes
    // instead of one child.
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    wait_for(static_cast<pid_t>(pid_));
    // Once waited for, the pid may be given to an unrelated process, so it must be forgotten here.
    pid_ = -1;
}

std::optional<StartedProgram> start_program(const std::string& program,
                                            const std::vector<std::string>& args,
                                            bool pipe_output) {
    std::optional<Pipe> out;
    if (pipe_output && !(out = make_pipe())) return std::nullopt;
    const auto pid = spawn(program, args, out ? out->write : -1, -1);
    // While this copy stays open, the reader would wait forever after the child exits.
    if (out) close_fd(out->write);
    if (!pid) {
        if (out) close_fd(out->read);
        return std::nullopt;
    }
    StartedProgram started;
    started.process = ChildProcess(*pid);
    if (out) started.output = OutputPipe(out->read);
    return started;
}

std::optional<std::string> run_captured(const std::string& program,
                                        const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout) {
    auto out = make_pipe();
    if (!out) return std::nullopt;
    // The error stream is read but not kept. Draining it prevents a talkative program from
    // blocking on a full pipe and never finishing its output.
    auto err = make_pipe();
    if (!err) {
        close_fd(out->read);
        close_fd(out->write);
        return std::nullopt;
    }
    const auto pid = spawn(program, args, out->write, err->write);
    close_fd(out->write);
    close_fd(err->write);
    if (!pid) {
        close_fd(out->read);
        close_fd(err->read);
        return std::nullopt;
    }
    ChildProcess child(*pid);
    // One deadline covers both the reading and the exit; a steady clock keeps changes to the
    // system time from moving it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto left_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at 0, since poll takes a negative timeout as no limit at all.
        return static_cast<int>(std::max<std::int64_t>(0, left.count()));
    };

    std::string text;
    char buf[4096];
    bool timed_out = false;
    while (out->read >= 0 || err->read >= 0) {
        // An end already closed is -1, which poll skips, so the other can still be waited on.
        pollfd fds[2] = {{out->read, POLLIN, 0}, {err->read, POLLIN, 0}};
        const int ms = left_ms();
        if (ms == 0) {
            timed_out = true;
            break;
        }
        // When the time runs out poll returns 0 with no events set; the loop comes round again and
        // leaves through the check above.
        const int n = ::poll(fds, 2, ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            timed_out = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just readable data: a hang-up is also followed by a read,
            // which returns 0 and closes that end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buf, sizeof(buf));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close_fd(i == 0 ? out->read : err->read);
            } else if (i == 0) {
                text.append(buf, static_cast<std::size_t>(got));
            }
        }
    }
    close_fd(out->read);
    close_fd(err->read);
    if (timed_out) return std::nullopt;  // the child is killed and waited for

    // Both streams are closed; the program should be exiting.
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(*pid, &status, WNOHANG);
        if (r == *pid || (r < 0 && errno != EINTR)) {
            // Without the release, the guard would signal and wait for a pid that is no longer
            // ours.
            child.release();  // reaped: nothing left to kill
            break;
        }
        if (left_ms() == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return text;
}

}  // namespace kelbo::game

#endif
