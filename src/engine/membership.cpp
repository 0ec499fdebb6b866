/*
 * Computes grades from curves and clipped curves from grades. fuzzify writes each attribute's
 * grade through curve_grade_at; clip_all later reads that grade and hands the curve to clip_curve,
 * storing a separate list in result_points that drop_clipped frees. The original points are only
 * read. Looking up a grade relies on vertices in ascending x.
 */
#include "engine/membership.h"

#include "engine/grade.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/variable.h"

namespace {

inline const MBPoint* point_of(const ObjNode* n) {
    return static_cast<const MBPoint*>(n->data);
}

Grade interpolate(const MBPoint* p, const MBPoint* q, std::uint16_t v) {
    const double slope = (static_cast<double>(q->y) - static_cast<double>(p->y)) /
                         (static_cast<double>(q->x) - static_cast<double>(p->x));
    const double g = static_cast<double>(p->y) + (static_cast<double>(v) - p->x) * slope + 0.5;
    return grade_from_real(g, 0xFFFF);
}

// Where p→q crosses the level, rounded to the grid.
std::uint16_t crossing(const MBPoint* p, const MBPoint* q, Grade level) {
    // The callers pass ends on opposite sides of the level, so the y difference is not zero. From
    // (10, 0) to (20, 100), level 50 is crossed at 15.
    const double c =
        static_cast<double>(p->x) + (static_cast<double>(level) - p->y) /
                                        (static_cast<double>(q->y) - static_cast<double>(p->y)) *
                                        (static_cast<double>(q->x) - static_cast<double>(p->x));
    return u16_round(c);
}

// On success the list holds the new point; if the append fails the point is freed here, since no
// list would free it.
bool emit(ObjList* list, std::uint16_t x, Grade y) {
    MBPoint* point = mbpoint_create(x, y);
    if (!point) {
        return false;
    }
    if (objlist_append(list, point) == 0) {
        mem_free(point);
        return false;
    }
    return true;
}

}  // namespace

bool fuzzify(Variable* variable) {
    const std::uint16_t v = variable->value_index;
    for (ObjNode* m = variable->members ? variable->members->head : nullptr; m; m = m->next) {
        Member* member = static_cast<Member*>(m->data);
        // Only a missing list fails; an empty one leaves the grade as it was.
        if (!member->points) {
            return false;
        }
        curve_grade_at(member->points, v, &member->grade);
    }
    return true;
}

bool curve_grade_at(const ObjList* points, std::uint16_t v, Grade* grade) {
    const MBPoint* p = nullptr;
    for (const ObjNode* n = points ? points->head : nullptr; n; n = n->next) {
        const MBPoint* q = point_of(n);
        // The first vertex at or right of v decides, so of several vertices at x = v the first
        // gives the grade.
        if (q->x >= v) {
            // A curve that starts right of the value is flat up to there.
            *grade = (q->x == v || !p) ? q->y : interpolate(p, q, v);
            return true;
        }
        p = q;
    }
    return false;
}

// One pass in which the state tells where p lies and whether it is already in the output. Vertices
// above the level are replaced by the two crossings around them: (0, 0), (10, 100), (20, 0) at
// level 50 become (0, 0), (5, 50), (15, 50), (20, 0).
ObjList* clip_curve(const ObjList* points, Grade level) {
    if (!points || !points->head) {
        return nullptr;
    }
    ObjList* out = objlist_create();
    if (!out) {
        return nullptr;
    }
    auto fail = [out]() -> ObjList* {
        objlist_destroy_all(out);
        return nullptr;
    };

    // 0 last vertex below, emitted; 1 on the level, emitted; 2 above the
    // level, the rise (or the clipped first vertex) emitted; 3 on the level
    // after an arc above it, not yet emitted.
    const ObjNode* n = points->head;
    const MBPoint* p = point_of(n);
    int state = p->y > level ? 2 : (p->y == level ? 1 : 0);
    if (!emit(out, p->x, p->y < level ? p->y : level)) {
        return fail();
    }
    for (n = n->next; n; n = n->next) {
        const MBPoint* q = point_of(n);
        if (q->x == p->x) {
            return fail();
        }
        bool ok = true;
        switch (state) {
            case 0:
                if (q->y > level) {
                    ok = emit(out, crossing(p, q, level), level);
                    state = 2;
                } else {
                    ok = emit(out, q->x, q->y);
                    state = q->y == level ? 1 : 0;
                }
                break;
            case 1:
                // p is on the level and already emitted, so it serves as the start of the plateau.
                if (q->y > level) {
                    state = 2;
                } else if (q->y == level) {
                    // A flat run on the level keeps only its two ends, so q waits until the curve
                    // falls or ends.
                    state = 3;
                } else {
                    ok = emit(out, q->x, q->y);
                    state = 0;
                }
                break;
            case 2:
                if (q->y == level) {
                    state = 3;
                } else if (q->y < level) {
                    ok = emit(out, crossing(p, q, level), level) && emit(out, q->x, q->y);
                    state = 0;
                }
                break;
            default:  // 3
                if (q->y > level) {
                    state = 2;
                } else if (q->y < level) {
                    // p lies exactly on the level and ends the plateau, so no crossing is
                    // computed.
                    ok = emit(out, p->x, level) && emit(out, q->x, q->y);
                    state = 0;
                }
                break;
        }
        if (!ok) {
            return fail();
        }
        p = q;
    }
    // A curve that ends on a plateau still owes its right end; in states 0 and 1 the last vertex
    // is already out.
    if ((state == 2 || state == 3) && !emit(out, p->x, level)) {
        return fail();
    }
    return out;
}

bool clip_all(Variable* variable) {
    for (ObjNode* m = variable->members ? variable->members->head : nullptr; m; m = m->next) {
        Member* member = static_cast<Member*>(m->data);
        // The old list goes first and the field is overwritten at once, with null if clipping
        // fails, so it never keeps a freed list.
        objlist_destroy_all(member->result_points);
        member->result_points = clip_curve(member->points, member->grade);
        if (!member->result_points) {
            return false;
        }
    }
    return true;
}

void drop_clipped(Variable* variable) {
    for (ObjNode* m = variable->members ? variable->members->head : nullptr; m; m = m->next) {
        Member* member = static_cast<Member*>(m->data);
        objlist_destroy_all(member->result_points);
        member->result_points = nullptr;
    }
}

CurvePeak curve_peak(const ObjList* points) {
    CurvePeak best{0, 0};
    bool have = false;
    for (const ObjNode* n = points ? points->head : nullptr; n; n = n->next) {
        const MBPoint* q = point_of(n);
        // The strict comparison keeps the leftmost of equal peaks; the flag lets a curve lying
        // wholly at zero report its first vertex's x instead of 0.
        if (!have || q->y > best.y) {
            best = CurvePeak{q->x, q->y};
            have = true;
        }
    }
    return best;
}
