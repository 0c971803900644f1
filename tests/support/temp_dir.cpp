/*
 * Gives each test its own randomly named folder under the system's temporary path and deletes it
 * with the object.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <random>
#include <sstream>

namespace kelbo::support {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view tag) {
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("kelbo-" + std::string(tag) + "-" + std::to_string(rd()) + std::to_string(rd()));
    // Clears anything left under the same name, so the folder starts empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the folder; the owner's are restored first, or
    // removal could fail. The error code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

fs::path TempDir::operator/(std::string_view rel) const {
    // Going through char8_t makes the name read as UTF-8 on every platform.
    return path_ / fs::path(std::u8string(rel.begin(), rel.end()));
}

fs::path TempDir::write(std::string_view rel, std::string_view content) const {
    const fs::path p = *this / rel;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
}

fs::path TempDir::mkdir(std::string_view rel) const {
    const fs::path p = *this / rel;
    fs::create_directories(p);
    return p;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kelbo::support
