#include "support/temp_dir.hpp"

#include <string>

#ifdef _WIN32
#include <process.h>
#define KELBO_GETPID _getpid
#else
#include <unistd.h>
#define KELBO_GETPID ::getpid
#endif

namespace kelbo::support {

TempDir::TempDir(std::string_view tag)
    : path_(std::filesystem::temp_directory_path() /
            ("kelbo-" + std::string(tag) + "-" + std::to_string(KELBO_GETPID()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kelbo::support
