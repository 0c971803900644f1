#include "game/saves/seat_tokens.hpp"

#include <algorithm>

#include "game/saves/read_file.hpp"
#include "game/saves/saves.hpp"

namespace kelbo::game {
namespace {

// Far more hosts than a player meets; the file is read whole.
constexpr std::uint64_t SEAT_TOKENS_MAX_BYTES = 1 << 20;

}  // namespace

SeatTokens read_seat_tokens(formats::ByteView bytes) {
    SeatTokens tokens;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t len = bytes[at];
        if (len == 0 || bytes.size() - at - 1 < len + sim::SEAT_TOKEN_LEN) break;
        std::string address(reinterpret_cast<const char*>(bytes.data() + at + 1), len);
        const auto token =
            sim::SeatToken::from_bytes(bytes.subspan(at + 1 + len, sim::SEAT_TOKEN_LEN));
        if (!token) break;
        tokens.insert_or_assign(std::move(address), *token);
        at += 1 + len + sim::SEAT_TOKEN_LEN;
    }
    return tokens;
}

formats::Bytes seat_tokens_bytes(const SeatTokens& tokens) {
    formats::Bytes out;
    for (const auto& [address, token] : tokens) {
        if (address.empty() || address.size() > SEAT_ADDRESS_MAX) continue;
        out.push_back(static_cast<std::uint8_t>(address.size()));
        out.insert(out.end(), address.begin(), address.end());
        out.insert(out.end(), token.bytes().begin(), token.bytes().end());
    }
    return out;
}

SeatTokens load_seat_tokens(const std::filesystem::path& saves_dir) {
    auto bytes = read_file(saves_dir / SEAT_TOKENS_FILE, SEAT_TOKENS_MAX_BYTES);
    if (!bytes) return {};
    return read_seat_tokens(*bytes);
}

std::expected<void, FileError> store_seat_tokens(const std::filesystem::path& saves_dir,
                                                 const SeatTokens& tokens) {
    formats::Bytes bytes = seat_tokens_bytes(tokens);
    // Owner only from its creation: nobody else may read a token at any
    // moment, not even in a temporary file a kill left behind.
    auto stored =
        replace_saves_folder_file(saves_dir / SEAT_TOKENS_FILE, bytes, FileAccess::OwnerOnly);
    // Wiped: the buffer held every token.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    return stored;
}

}  // namespace kelbo::game
