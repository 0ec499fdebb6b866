/*
 * Prints Qt points, rectangles and lines as coordinates in failed checks. GoogleTest finds these
 * overloads through argument-dependent lookup, so they stand in the global namespace beside Qt's
 * types.
 */
#pragma once
// Readable failures for Qt's geometry types in GoogleTest messages.

#include <QLine>
#include <QPoint>
#include <QRect>
#include <ostream>

inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " × " << r.height() << ")";
}
inline void PrintTo(const QLine& l, std::ostream* os) {
    *os << "(" << l.x1() << ", " << l.y1() << ")-(" << l.x2() << ", " << l.y2() << ")";
}
