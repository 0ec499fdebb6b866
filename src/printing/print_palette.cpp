#include "printing/print_palette.h"

#include <array>

namespace {

struct PrintPen {
    QRgb colour;
    Qt::PenStyle style;
};

// Colours a reader with a colour vision deficiency tells apart too, in
// three bands of grey (black; about 40 %; about 60 % and lighter); within
// a band each has a dash pattern of its own.
constexpr std::array<PrintPen, kPrintPens> kPens = {{
    {0x000000, Qt::SolidLine},       // black
    {0x0072B2, Qt::DashLine},        // blue
    {0xE69F00, Qt::SolidLine},       // orange
    {0x009E73, Qt::DotLine},         // bluish green
    {0xD55E00, Qt::DashDotLine},     // vermilion
    {0x56B4E9, Qt::DashLine},        // sky blue
    {0xCC79A7, Qt::DashDotDotLine},  // reddish purple
    {0x5E5E5E, Qt::DashDotDotLine},  // grey
}};

}  // namespace

QPen print_member_pen(int position, qreal width) {
    const int at = ((position % kPrintPens) + kPrintPens) % kPrintPens;
    const PrintPen& p = kPens[static_cast<std::size_t>(at)];
    QPen pen(QColor::fromRgb(p.colour), width, p.style, Qt::FlatCap, Qt::RoundJoin);
    return pen;
}
