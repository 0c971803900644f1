/*
 * Makes writes past the file-size limit fail instead of ending the process.
 */
#include "game/startup/file_size_signal.hpp"

#ifndef _WIN32
#include <csignal>
#endif

namespace kelbo::game {

void ignore_file_size_signal() {
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kelbo::game
