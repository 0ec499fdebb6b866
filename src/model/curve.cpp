/*
 * Integrates a membership polyline segment by segment and divides its first moment by its area to
 * get the centre that orders attributes. member_centre falls back to half the resolution when
 * curve_centroid leaves it nothing to divide by.
 */
#include "model/curve.h"

#include <algorithm>
#include <cmath>

#include "model/variable.h"

bool curve_centroid(const ObjList* points, double* area, double* moment) {
    if (objlist_is_empty(points)) {
        return false;
    }
    double a = 0.0;
    double m = 0.0;
    const MBPoint* p = nullptr;
    for (const MBPoint* q : objlist_items<MBPoint>(points)) {
        // A zero-width step is skipped here because the slope below divides by qx - px; p is null
        // only at the first point.
        if (p && q->x != p->x) {
            const double px = p->x;
            const double qx = q->x;
            const double py = p->y;
            const double qy = q->y;
            a += (py + qy) * (qx - px) / 2.0;
            if (py == qy) {
                m += py * (qx * qx - px * px) / 2.0;
            } else {
                // The segment is y = py + k * (x - px), integrated as x * y. From (0, 0) to (10,
                // 255), k is 25.5, the area 1275 and the moment 8500, so member_centre gives 7.
                const double k = (qy - py) / (qx - px);
                m += (py - px * k) * (qx * qx - px * px) / 2.0 +
                     k * (qx * qx * qx - px * px * px) / 3.0;
            }
        }
        p = q;
    }
    if (area) {
        *area = a;
    }
    if (moment) {
        *moment = m;
    }
    return true;
}

std::int16_t member_centre(const Member* member, std::uint16_t resolution) {
    double area = 0.0;
    double moment = 0.0;
    if (member && curve_centroid(member->points, &area, &moment) && area != 0.0) {
        // Curves from a foreign file need not stay on the grid; their
        // centre is kept within the 16 bits it is compared in.
        return static_cast<std::int16_t>(
            std::clamp(std::floor(moment / area + 0.5), -32768.0, 32767.0));
    }
    return static_cast<std::int16_t>(resolution / 2);
}
