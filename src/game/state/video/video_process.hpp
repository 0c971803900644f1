#pragma once
// The outside programs that decode and voice the videos: started by name
// through the program search path with an argument vector (never through a
// shell), with their standard streams piped or connected to nothing, and
// always waited for after they are killed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kelbo::game {

// The read end of a child's standard output; closed when dropped.
class OutputPipe {
  public:
    OutputPipe() = default;
    explicit OutputPipe(int fd) : fd_(fd) {}
    OutputPipe(OutputPipe&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OutputPipe& operator=(OutputPipe&& other) noexcept;
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;
    ~OutputPipe();

    bool is_open() const { return fd_ >= 0; }
    // Fills the whole buffer; false on an error or at the end of the stream
    // before the buffer is full.
    bool read_exact(std::span<std::uint8_t> buffer);
    void close();

  private:
    int fd_ = -1;
};

// A started program; killed and waited for when dropped while it runs.
class ChildProcess {
  public:
    ChildProcess() = default;
    explicit ChildProcess(long pid) : pid_(pid) {}
    ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { kill_and_wait(); }

    bool running() const { return pid_ > 0; }
    long pid() const { return pid_; }
    // Errors of the kill and of the wait are ignored.
    void kill_and_wait();
    // Forgets a process that has been waited for elsewhere.
    void release() { pid_ = -1; }

  private:
    long pid_ = -1;
};

struct StartedProgram {
    ChildProcess process;
    OutputPipe output;  // open only when asked for
};

// Starts `program` (a plain name, looked up on the search path) with these
// arguments; standard input and error are connected to nothing, standard
// output too unless `pipe_output`. None when it cannot be started.
std::optional<StartedProgram> start_program(const std::string& program,
                                            const std::vector<std::string>& args, bool pipe_output);

// Runs a program to its end and returns its standard output; its standard
// error is read at the same time (so that neither pipe can fill up and
// stall it) and dropped. A program still running at the time-out is killed
// and waited for, and gives none, like one that cannot be started.
std::optional<std::string> run_captured(const std::string& program,
                                        const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout);

}  // namespace kelbo::game
