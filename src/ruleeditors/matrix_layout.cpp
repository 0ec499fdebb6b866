/*
 * Computes pixel rectangles for the rule matrix from its size and the character size, and maps a
 * point back to a cell. matrix_layout builds the regions first; the cell and header functions then
 * derive their boxes from that result, and hit testing checks the same box that matrix_cell_rect
 * returns. The dither functions need no layout.
 */
#include "ruleeditors/matrix_layout.h"

#include <algorithm>

namespace {

// QRect takes inclusive corners, so the exclusive right and bottom go down by one: ltrb(8, 16,
// 348, 160) is 340 wide and 144 high.
QRect ltrb(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Holds each value from 0 to 63 once, so a level of L turns exactly L of the 64 pixels white.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

MatrixLayout matrix_layout(int n, int inputs, int cw, int ch) {
    MatrixLayout l;
    l.n = n;
    l.cw = cw;
    l.ch = ch;
    l.area = ltrb(cw, ch, cw * (4 * n + 30) + cw + 4, 3 * n * ch + ch);
    l.axis_area = ltrb(cw, ch, 19 * cw + 4, n * ch + ch);
    l.col_head_area = ltrb(19 * cw + 4, ch, 4 * cw * (n + 3) + 19 * cw + 4, n * ch + ch);
    l.row_head_area = ltrb(cw, (n + 1) * ch, 19 * cw + 4, 2 * n * ch + (n + 1) * ch);
    l.cell_area =
        ltrb(19 * cw + 4, (n + 1) * ch, 4 * n * cw + 19 * cw + 4, 2 * n * ch + (n + 1) * ch);
    const int area_right = l.area.right() + 1;
    const int area_bottom = l.area.bottom() + 1;
    l.out_area = ltrb(area_right + 2 * cw, l.area.top(), area_right + 24 * cw, area_bottom);
    const int out_right = l.out_area.right() + 1;
    // With n = 3, cw = 8 and ch = 16 the width from 8 to 540 holds 532 / 192 = 2 selectors a row;
    // three inputs then round up to two rows. cw must be positive here, as it divides.
    l.selectors_per_row = std::max(1, (out_right - l.area.left()) / (24 * cw));
    const int k = l.selectors_per_row;
    const int rows = (inputs + k - 1) / k;
    const int sel_top = area_bottom + 2 * ch;
    const int sel_bottom = rows * (ch / 2 + 4 * ch) + sel_top + ch / 2 + ch;
    l.sel_area = ltrb(l.area.left(), sel_top, out_right, sel_bottom);
    // The union of the three, widened by its left margin and its top margin.
    l.client = QSize(out_right + l.area.left(), sel_bottom + l.area.top());

    const int drop = ch / 2 + 5 * ch;
    l.col_combo = QRect(l.area.left() + 2, l.area.top() + 2, 18 * cw, drop);
    l.row_combo = QRect(l.area.left() + 2, (n - 1) * ch + l.area.top() - ch / 2 - 1, 18 * cw, drop);
    l.out_combo =
        QRect(l.out_area.left() + 1, (n - 1) * ch + l.out_area.top() - ch / 2, 22 * cw - 2, drop);
    l.out_list = QRect(l.out_area.left() + 2, n * ch + l.out_area.top() + 4, 22 * cw - 4,
                       area_bottom - n * ch - l.out_area.top() - 4);
    for (int i = 0; i < inputs; ++i) {
        l.selectors.emplace_back((i % k) * 24 * cw + l.sel_area.left(),
                                 (i / k) * (ch / 2 + 4 * ch) + sel_top + ch / 2 + ch, 22 * cw,
                                 drop);
    }
    return l;
}

QRect matrix_cell_rect(const MatrixLayout& l, int i, int j) {
    return QRect(j * 4 * l.cw + l.cell_area.left() + 2, 2 * (i * l.ch + 1) + l.cell_area.top(),
                 4 * l.cw - 3, 2 * l.ch - 3);
}

std::optional<CellIndex> matrix_cell_at(const MatrixLayout& l, QPoint point) {
    if (!l.cell_area.contains(point)) {
        return std::nullopt;
    }
    const int j = (point.x() - l.cell_area.left()) / (4 * l.cw);
    const int i = (point.y() - l.cell_area.top()) / (2 * l.ch);
    // The division also finds a cell for the gaps between boxes, so the box itself decides: with
    // cw = 8, x offset 31 falls in column 0, whose box ends at offset 30.
    if (i < 0 || j < 0 || i >= l.n || j >= l.n || !matrix_cell_rect(l, i, j).contains(point)) {
        return std::nullopt;
    }
    return CellIndex{i, j};
}

QRect matrix_col_header_rect(const MatrixLayout& l, int k) {
    return QRect(l.col_head_area.left() + l.cw + 4 * k * l.cw, l.col_head_area.top() + k * l.ch,
                 15 * l.cw, l.ch);
}

QRect matrix_row_header_rect(const MatrixLayout& l, int i) {
    return QRect(l.row_head_area.left(), l.row_head_area.top() + 2 * i * l.ch,
                 l.row_head_area.width(), 2 * l.ch);
}

int bayer_threshold(int x, int y) {
    return kBayer[x & 7][y & 7];
}

int matrix_fill_level(bool has_rule, bool weighted, double weight) {
    if (!has_rule) {
        return 0;
    }
    if (!weighted) {
        return 64;
    }
    // 0.5 gives 32 and 0.99 gives 63; the clamp keeps weights outside 0 to 1 within the pattern's
    // range.
    return std::clamp(static_cast<int>(weight * 64.0), 0, 64);
}
