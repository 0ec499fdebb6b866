#pragma once
// Geometry of membership curves (polylines of MBPoint over the grid).

#include <cstdint>

#include "foundation/objlist.h"

struct Member;

// Area and first moment of the polyline over the grid (exact integrals of the
// linear segments; segments of zero width add nothing). False for a null or
// empty list.
bool curve_centroid(const ObjList* points, double* area, double* moment);

// The centre used to order attributes: floor(moment / area + 0.5) when the
// curve has points and a nonzero area, else resolution / 2.
std::int16_t member_centre(const Member* member, std::uint16_t resolution);
