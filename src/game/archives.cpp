/*
 * Loads a game folder's archives into memory in a fixed search order and parses each over its own
 * bytes, stopping at the first error.
 */
#include "game/archives.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "game/read_file.hpp"

namespace kelbo::game {

std::expected<ArchiveSet, AppError> open_archives(const std::filesystem::path& game_dir) {
    static constexpr const char* NAMES[] = {"data/KB3_11AX.PK2", "data/KB3_09BV.PK2",
                                            "data/KB3_06.PK2", "data/KB3.PK2"};
    ArchiveSet set;
    for (const char* name : NAMES) {
        const auto path = game_dir / name;
        const bool required = std::string_view(name) == "data/KB3.PK2";
        std::error_code ec;
        // Only absence is forgiven: an optional archive that exists but cannot be read or parsed
        // still fails the whole call.
        if (!required && !std::filesystem::is_regular_file(path, ec)) continue;
        auto bytes = read_file(path);
        if (!bytes) return std::unexpected(bytes.error());
        // Stored before parsing because the parsed archive views these bytes, whose address must
        // survive growth of the vector.
        set.files.push_back(std::make_unique<formats::Bytes>(std::move(*bytes)));
        auto pk2 = formats::Pk2::parse(*set.files.back());
        if (!pk2) return std::unexpected(AppError::of(path.string(), {pk2.error().message()}));
        set.archives.push_back(std::move(*pk2));
    }
    return set;
}

}  // namespace kelbo::game
