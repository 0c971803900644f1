#pragma once
// The information documents and construction services that the founding,
// naming, annual report and consist editor dialogs read and that are not
// built yet. Each body is the least that keeps its caller correct and is
// marked with what is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"
#include "game/later/notice_services.hpp"
#include "game/later/play_later.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// A company's finance sheet; none when it cannot be built.
std::optional<InfoPage> info_finance(const InfoCtx& ctx, std::uint32_t company);

}  // namespace kelbo::game
