/*
 * Turns the activations of a variable's attributes into one grid index. defuzzify picks one of
 * three passes by curve type and method; each walks the member list once, reading the grades that
 * must already be set. The totals stay in locals and value_index is written only at the end of a
 * pass, so a failure or an empty result leaves the old value.
 */
#include "engine/defuzzify.h"

#include <cmath>

#include "engine/defuzz_terms.h"
#include "engine/grade.h"
#include "engine/membership.h"
#include "foundation/objlist.h"
#include "model/variable.h"

namespace {

inline const MBPoint* point_of(const ObjNode* n) {
    return static_cast<const MBPoint*>(n->data);
}
inline const Member* member_of(const ObjNode* n) {
    return static_cast<const Member*>(n->data);
}

bool centre_of_gravity(Variable* v) {
    double area = 0.0;
    double moment = 0.0;
    for (const ObjNode* n = v->members ? v->members->head : nullptr; n; n = n->next) {
        const Member* member = member_of(n);
        // Tested before the points, so an inactive attribute may lack a curve here.
        if (member->grade == 0) {
            continue;
        }
        if (!member->points || !member->points->head) {
            return false;
        }
        const double g = member->grade;
        const ObjNode* a = member->points->head;
        // Neighbouring vertices form the segments, so a single-point curve adds no area. Rising
        // from (0, 0) to (10, 100) with g = 100 gives area 500 about x = 6.67, hence index 7.
        for (const ObjNode* b = a->next; b; a = b, b = b->next) {
            cog_add(cog_segment(point_of(a), point_of(b)), g, &area, &moment);
        }
    }
    if (area != 0.0) {
        v->value_index = grid_index_round(moment / area, v->resolution);
    }
    return true;
}

// Maximum height. The tie between equal peaks is broken by the priority.
// Attributes whose activation is below the best height found so far are
// skipped, singletons too: otherwise a taller singleton with a lower (even
// zero) activation would win over the one the rules chose.
bool maximum_height(Variable* v, bool right, bool singletons) {
    CurvePeak best{0, 0};
    for (const ObjNode* n = v->members ? v->members->head : nullptr; n; n = n->next) {
        const Member* member = member_of(n);
        const Grade g = member->grade;
        if (singletons && (!member->points || !member->points->head)) {
            return false;
        }
        // height_consider makes the same test; doing it here saves the scan in curve_peak.
        if (best.y > g) {
            continue;
        }
        CurvePeak peak;
        if (singletons) {
            const MBPoint* s = point_of(member->points->head);
            peak = CurvePeak{s->x, s->y};
        } else {
            // A function without points yields (0, 0), which can never lift the best height above
            // zero.
            peak = curve_peak(member->points);
        }
        height_consider(&best, peak, g, right);
    }
    if (best.y != 0) {
        v->value_index = grid_index_round(best.x, v->resolution);
    }
    return true;
}

// Mean of the singleton positions weighted by grade; their heights play no part. Positions 10 and
// 40 with grades 100 and 50 give 3000 / 150 = 20.
bool singleton_average(Variable* v) {
    double weight = 0.0;
    double sum = 0.0;
    for (const ObjNode* n = v->members ? v->members->head : nullptr; n; n = n->next) {
        const Member* member = member_of(n);
        if (!member->points || !member->points->head) {
            return false;
        }
        const double g = member->grade;
        weight += g;
        sum += g * point_of(member->points->head)->x;
    }
    if (weight != 0.0) {
        v->value_index = grid_index_round(sum / weight, v->resolution);
    }
    return true;
}

}  // namespace

bool defuzzify(Variable* variable) {
    const std::int16_t method = variable->defuzzify_method;
    if (method != DEFUZZ_COG && method != DEFUZZ_MAX_LEFT && method != DEFUZZ_MAX_RIGHT) {
        return false;
    }
    switch (variable->curve_type) {
        case CURVE_FUNCTION:
            return method == DEFUZZ_COG
                       ? centre_of_gravity(variable)
                       : maximum_height(variable, method == DEFUZZ_MAX_RIGHT, false);
        case CURVE_SINGLETON:
            return method == DEFUZZ_COG
                       ? singleton_average(variable)
                       : maximum_height(variable, method == DEFUZZ_MAX_RIGHT, true);
        default:
            return false;
    }
}
