#pragma once
// The names stored in the classic records: companies, persons, places,
// stations and trains. Every lookup answers with a text; a missing record
// or an empty name reads "-" (a train without a name is "Train <number>").

#include <cstdint>
#include <string>

#include "formats/bytes.hpp"
#include "game/info/info_ctx.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// The bytes up to the first NUL (or the whole range), each byte the code
// point of the same value.
std::string latin1_cstr(formats::ByteView bytes);
// The bytes of a field that a short record may end inside: those it has.
formats::ByteView field_bytes(formats::ByteView record, std::size_t at, std::size_t len);

std::string company_name(const sim::Sim& sim, std::uint32_t company);
std::string player_name(const sim::Sim& sim, std::uint32_t person);
std::string city_name(const sim::Sim& sim, std::uint32_t place);
// Takes the record itself: its name, else the translation of "Train %1"
// filled with its number.
std::string train_name(const InfoCtx& ctx, formats::ByteView train);
std::string station_name(const InfoCtx& ctx, std::uint32_t station);
// The name of the person the company's chairman id names.
std::string company_chairman_name(const InfoCtx& ctx, std::uint32_t company);

}  // namespace kelbo::game
