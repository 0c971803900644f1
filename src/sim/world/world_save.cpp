// Writing a running World back into a Map for saving.

#include <stdexcept>

#include "sim/convert/post_load.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

formats::Map World::to_save() const {
    if (!sim) throw std::logic_error("World::to_save needs from_save");
    // A full copy, so the date, speed and seed written below never reach the running map.
    formats::Map out = sim->map;
    write_date_copies(out, clock);
    out.game_speed = speed;
    out.game_seed = game_seed;
    out.store_date_fields();
    to_save_roster(out);
    // Shading still outstanding is worked out on the copy alone; the sim's dirty rectangle stays
    // set.
    if (sim->shade_dirty) {
        const TileRect& r = *sim->shade_dirty;
        shade_rect(out, r.x0, r.y0, r.x1, r.y1);
    }
    return out;
}

}  // namespace kelbo::sim
