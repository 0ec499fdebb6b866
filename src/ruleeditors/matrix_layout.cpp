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

MatrixLayout matrix_layout(int n, int inputs, int cw, int ch, int combo_h) {
    MatrixLayout l;
    l.n = n;
    l.cw = cw;
    l.ch = ch;
    const int drop = ch / 2 + 5 * ch;
    // The two axis lists: the column's at the top, the row's just above the
    // last heading row, or lower when the column's list reaches that far.
    const int gap = std::max(6, ch / 3);  // two sunken frames and air between
    const int col_top = ch + 2;
    int row_top = (n - 1) * ch + ch - ch / 2 - 1;
    int extra = 0;
    if (combo_h > 0) {
        row_top = std::max(row_top, col_top + combo_h + gap);
        extra = std::max(0, row_top + combo_h + gap - (n * ch + ch));
    }
    const int band_bottom = n * ch + ch + extra;  // where the rows start

    l.area = ltrb(cw, ch, cw * (4 * n + 30) + cw + 4, 3 * n * ch + ch + extra);
    l.axis_area = ltrb(cw, ch, 19 * cw + 4, band_bottom);
    l.col_head_area = ltrb(19 * cw + 4, ch, 4 * cw * (n + 3) + 19 * cw + 4, band_bottom);
    l.row_head_area = ltrb(cw, band_bottom, 19 * cw + 4, 2 * n * ch + band_bottom);
    l.cell_area =
        ltrb(19 * cw + 4, band_bottom, 4 * n * cw + 19 * cw + 4, 2 * n * ch + band_bottom);
    const int area_right = l.area.right() + 1;
    const int area_bottom = l.area.bottom() + 1;
    l.out_area = ltrb(area_right + 2 * cw, l.area.top(), area_right + 24 * cw, area_bottom);
    const int out_right = l.out_area.right() + 1;
    l.selectors_per_row = std::max(1, (out_right - l.area.left()) / (24 * cw));
    const int k = l.selectors_per_row;
    const int rows = (inputs + k - 1) / k;
    const int sel_top = area_bottom + 2 * ch;
    const int sel_bottom = rows * (ch / 2 + 4 * ch) + sel_top + ch / 2 + ch;
    l.sel_area = ltrb(l.area.left(), sel_top, out_right, sel_bottom);
    // The union of the three, widened by its left margin and its top margin.
    l.client = QSize(out_right + l.area.left(), sel_bottom + l.area.top());

    l.col_combo = QRect(l.area.left() + 2, col_top, 18 * cw, drop);
    l.row_combo = QRect(l.area.left() + 2, row_top, 18 * cw, drop);
    // The output's list level with the row's, its attributes below it.
    const int out_top = combo_h > 0 ? row_top + 1 : (n - 1) * ch + l.out_area.top() - ch / 2;
    l.out_combo = QRect(l.out_area.left() + 1, out_top, 22 * cw - 2, drop);
    int list_top = n * ch + l.out_area.top() + 4;
    if (combo_h > 0) {
        list_top = std::max(list_top, out_top + combo_h + gap);
    }
    l.out_list = QRect(l.out_area.left() + 2, list_top, 22 * cw - 4, area_bottom - list_top);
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
