#pragma once
// A fresh empty folder under the system's temporary folder for one test,
// removed with everything in it when the object goes.

#include <filesystem>
#include <string_view>

namespace kelbo::support {

class TempDir {
  public:
    // `tag` names the folder (with the process id, so parallel runs differ).
    explicit TempDir(std::string_view tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kelbo::support
