#pragma once
// A person's page: who plays the person, the personality's ratings, the
// personal money and the share holdings; and the portrait of a person or of
// a company's chairman.

#include <cstdint>
#include <optional>

#include "formats/exe/image_addresses.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// The classic table of the 41 personalities, 35 bytes each: the portrait,
// seven ratings and the number of the description text.
inline constexpr std::uint32_t PERSONALITY_TABLE = formats::PERSONA_ROW_VA;
inline constexpr std::uint32_t PERSONALITY_ENTRY = formats::PERSONA_ROW_LEN;
inline constexpr std::uint8_t PERSONALITY_LAST = formats::PERSONA_LAST;

InfoPage info_player(const InfoCtx& ctx, std::uint32_t person);

// 0..40; none without the person.
std::optional<std::uint8_t> person_portrait(const InfoCtx& ctx, std::uint32_t person);
// Of the chairman the company names; none without company or chairman.
std::optional<std::uint8_t> company_chairman_portrait(const InfoCtx& ctx, std::uint32_t company);

}  // namespace kelbo::game
