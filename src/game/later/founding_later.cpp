#include "game/later/founding_later.hpp"

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {
std::optional<InfoPage> info_finance(const InfoCtx&, std::uint32_t) {
    // TODO: the company's finance sheet (information panels); until it is
    // built no sheet can be made.
    return std::nullopt;
}

}  // namespace kelbo::game
