#include "sim/build/train.hpp"

#include "sim/counters.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/pool.hpp"
#include "sim/tile_objects.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/motion.hpp"

namespace kelbo::sim {

void train_delete(OpContext& ctx, std::int32_t train) {
    // TODO: the write-off of the train's price, the deletion mark and the
    // lots of its cars (`train_remove_car`); cars here leave the map and the
    // pool with their lots left as they are.
    TrainStepView& v = ctx.view;
    record_step(v.step_counters, "train_delete");
    if (!find_record<TrainRecord>(v.map, train)) return v.note_missing(PoolKind::Train, train);
    const std::int32_t company = v.read(TrainRecord::company, train);
    if (find_record<CompanyRecord>(v.map, company))
        v.write(CompanyRecord::train_count, company,
                v.read(CompanyRecord::train_count, company) - 1);
    v.write(TrainRecord::company, train, 0);
    // A damaged chain may loop: never remove more cars than the pool holds.
    std::size_t guard = kind_pool(v.map, PoolKind::Car).records.size() + 1;
    for (std::int32_t car = v.read(TrainRecord::tail_car, train); car > 0 && guard-- > 0;) {
        const std::int32_t prev = v.read(CarRecord::prev_car, car);
        if (v.read(CarRecord::marks_tile, car) != 0)
            v.tile_remove_object(v.read(CarRecord::tile_x, car), v.read(CarRecord::tile_y, car),
                                 OBJECT_CAR, car);
        v.record_free(PoolKind::Car, car);
        car = prev;
    }
    v.write(TrainRecord::head_car, train, 0);
    v.write(TrainRecord::tail_car, train, 0);
    train_route_window(v, train, -1, -1);
    train_extras_remove(v, train);
    v.record_free(PoolKind::Train, train);
}

}  // namespace kelbo::sim
