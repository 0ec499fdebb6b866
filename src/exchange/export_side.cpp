#include "exchange/export_side.h"

#include "exchange/fcl_grid.h"
#include "foundation/objlist.h"
#include "model/variable.h"

ExportSide export_side(const Variable& v, std::uint16_t max_grade) {
    const bool read = !objlist_is_empty(v.input_of);
    const bool written = !objlist_is_empty(v.output_of);
    const bool singletons = v.curve_type != CURVE_FUNCTION;
    const bool output = written || (!read && (singletons || v.defuzzify_method != DEFUZZ_COG));
    if (read && written) {
        return {output, ExportSideFault::intermediate};
    }
    if (!output && singletons && !objlist_is_empty(v.members)) {
        return {output, ExportSideFault::singleton_input};
    }
    if (v.resolution < kResolutionMin || v.resolution > kResolutionMax ||
        !(v.lower_bound < v.upper_bound)) {
        return {output, ExportSideFault::bad_range};
    }
    if (!fcl_grid_usable({v.lower_bound, v.upper_bound, v.resolution, max_grade})) {
        return {output, ExportSideFault::unusable_grid};
    }
    return {output, ExportSideFault::none};
}
