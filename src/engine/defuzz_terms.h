#pragma once
// The pieces of defuzzification that do not depend on the activations,
// apart from the arithmetic that does: shared by defuzzify() and the
// compiled plan, which computes the constant part once per curve.

#include "engine/membership.h"
#include "model/variable.h"

// One segment p→q of a curve for the centre of gravity, with its width w,
// rise d, midpoint m and the centroid B of the whole trapezoid.
struct CogSegment {
    double px;
    double py;
    double qy;
    double w;
    double d;
    double m;
    double B;
};

// The terms of p→q. A segment of zero width (w = 0) adds nothing.
inline CogSegment cog_segment(const MBPoint* p, const MBPoint* q) {
    CogSegment s;
    s.px = p->x;
    const double qx = q->x;
    s.py = p->y;
    s.qy = q->y;
    s.w = qx - s.px;
    s.d = s.qy - s.py;
    s.m = (s.px + qx) / 2.0;
    s.B = s.py == s.qy ? s.m : s.px + s.w * (s.py + 2.0 * s.qy) / (3.0 * (s.py + s.qy));
    return s;
}

// Adds the area and weighted position of the segment clipped at g. Every
// part that lies wholly below or above g is weighted with B; a crossing
// segment moves the weight point from the midpoint toward B by the share of
// the rise below g.
inline void cog_add(const CogSegment& s, double g, double* area, double* moment) {
    if (s.w == 0.0) {
        return;
    }
    const double w = s.w;
    const double d = s.d;
    const double py = s.py;
    const double qy = s.qy;
    double a;
    double at = s.B;
    if (d == 0.0) {
        a = w * (py < g ? py : g);
    } else {
        // A falling segment is a rising one mirrored: the same terms with its
        // low and high end swapped.
        const bool rising = d > 0.0;
        const double lo = rising ? py : qy;
        const double hi = rising ? qy : py;
        const double ad = rising ? d : -d;
        if (lo >= g) {
            a = w * g;
        } else if (hi <= g) {
            a = w * (py + qy) / 2.0;
        } else {
            const double h = g - lo;
            a = h * (ad - h / 2.0) / (ad / w) + w * lo;
            at = s.m + (s.B - s.m) * (g - lo) / ad;
        }
    }
    *area += a;
    *moment += a * at;
}

// The terms of cog_add that do not depend on the activation, formed once
// for a segment of non-zero width: the same values cog_add forms at every
// call, so that the sums come out bit for bit the same.
struct CogClip {
    double w;
    double py;
    double lo;  // the low and high end of the rise
    double hi;
    double ad;     // the rise's size
    double full;   // the area of the whole segment
    double slope;  // ad / w
    double base;   // w * lo
    double m;
    double B;
    double Bm;  // B − m
    bool flat;
};

inline CogClip cog_clip(const CogSegment& s) {
    CogClip c{};
    c.w = s.w;
    c.py = s.py;
    c.flat = s.d == 0.0;
    const bool rising = s.d > 0.0;
    c.lo = rising ? s.py : s.qy;
    c.hi = rising ? s.qy : s.py;
    c.ad = rising ? s.d : -s.d;
    c.full = s.w * (s.py + s.qy) / 2.0;
    c.slope = c.ad / s.w;
    c.base = s.w * c.lo;
    c.m = s.m;
    c.B = s.B;
    c.Bm = s.B - s.m;
    return c;
}

// cog_add over the formed terms.
inline void cog_add(const CogClip& c, double g, double* area, double* moment) {
    double a;
    double at = c.B;
    if (c.flat) {
        a = c.w * (c.py < g ? c.py : g);
    } else if (c.lo >= g) {
        a = c.w * g;
    } else if (c.hi <= g) {
        a = c.full;
    } else {
        const double h = g - c.lo;
        a = h * (c.ad - h / 2.0) / c.slope + c.base;
        at = c.m + c.Bm * (g - c.lo) / c.ad;
    }
    *area += a;
    *moment += a * at;
}

// One attribute of the maximum-height methods, with activation g and the
// peak of its curve (its singleton): takes it as the best so far when it is
// at least as active as the best height and its peak is higher, or as high
// and further left (right) by the priority.
inline void height_consider(CurvePeak* best, CurvePeak peak, Grade g, bool right) {
    if (best->y > g || peak.y < best->y) {
        return;
    }
    if (peak.y == best->y && (right ? !(peak.x > best->x) : !(peak.x < best->x))) {
        return;
    }
    *best = CurvePeak{peak.x, peak.y < g ? peak.y : g};
}
