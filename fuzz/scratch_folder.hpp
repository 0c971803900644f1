#pragma once
// A fresh folder for one fuzz run, removed with its contents when it goes.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace kelbo::fuzz {

// Where the folders go: a folder in memory where the system has one, as a
// folder lives for one run and a disk would make each run wait on it; else
// the system's temporary folder.
inline std::filesystem::path scratch_parent() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec)) return shm;
    return std::filesystem::temp_directory_path(ec);
}

// A fresh folder, removed with its contents when it goes out of scope.
class ScratchFolder {
  public:
    explicit ScratchFolder(std::string_view tag) {
        std::random_device rd;
        path_ = scratch_parent() / ("kelbo-fuzz-" + std::string(tag) + "-" + std::to_string(rd()) +
                                    std::to_string(rd()));
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kelbo::fuzz
