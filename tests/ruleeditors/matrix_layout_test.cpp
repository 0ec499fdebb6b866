// The matrix's regions, cells and hit rule, and the dither pattern of a
// cell's weight.

#include "ruleeditors/matrix_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int cw = 8;
constexpr int ch = 16;

QRect ltrb(int l, int t, int r, int b) {
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TEST(MatrixLayout, RegionsOfAThreeByThreeMatrix) {
    const MatrixLayout l = matrix_layout(3, 3, cw, ch);
    EXPECT_EQ(l.area, ltrb(cw, ch, cw * 42 + cw + 4, 9 * ch + ch));
    EXPECT_EQ(l.axis_area, ltrb(cw, ch, 19 * cw + 4, 4 * ch));
    EXPECT_EQ(l.col_head_area, ltrb(19 * cw + 4, ch, 24 * cw + 19 * cw + 4, 4 * ch));
    EXPECT_EQ(l.row_head_area, ltrb(cw, 4 * ch, 19 * cw + 4, 10 * ch));
    EXPECT_EQ(l.cell_area, ltrb(19 * cw + 4, 4 * ch, 31 * cw + 4, 10 * ch));
    EXPECT_EQ(l.out_area, ltrb(l.area.right() + 1 + 2 * cw, ch, l.area.right() + 1 + 24 * cw,
                               l.area.bottom() + 1));
    // 67 cw from the area's left to the output's right: two selectors a row.
    EXPECT_EQ(l.selectors_per_row, 2);
    ASSERT_EQ(l.selectors.size(), 3u);
    EXPECT_EQ(l.selectors[1].topLeft(), QPoint(cw + 24 * cw, l.sel_area.top() + ch / 2 + ch));
    EXPECT_EQ(l.selectors[2].topLeft(),
              QPoint(cw, l.sel_area.top() + ch / 2 + 4 * ch + ch / 2 + ch));
    // Two rows of selectors.
    EXPECT_EQ(l.sel_area.bottom() + 1, 2 * (ch / 2 + 4 * ch) + l.sel_area.top() + ch / 2 + ch);
    EXPECT_EQ(l.client, QSize(l.out_area.right() + 1 + cw, l.sel_area.bottom() + 1 + ch));
    // The last column header ends at the area's right edge.
    EXPECT_EQ(matrix_col_header_rect(l, 2).right(), l.area.right());
}

// The column and row lists, and the output's list and its attributes,
// never overlap however high the style makes a drop-down list, and stay
// clear of the headings and cells; lists well within a heading row keep
// the layout the headings alone give.
TEST(MatrixLayout, ListsAsHighAsTheStyleMakesThemNeverOverlap) {
    struct Font {
        int cw;
        int ch;
    };
    const Font fonts[] = {{8, 16}, {7, 13}, {10, 20}, {6, 11}};
    for (const Font& f : fonts) {
        for (int n = 3; n <= 9; ++n) {
            const MatrixLayout parts = matrix_layout(n, 2, f.cw, f.ch);
            for (int combo_h = f.ch / 2; combo_h <= 3 * f.ch; ++combo_h) {
                const MatrixLayout l = matrix_layout(n, 2, f.cw, f.ch, combo_h);
                const auto shown = [combo_h](const QRect& r) {
                    return QRect(r.left(), r.top(), r.width(), combo_h);
                };
                const QRect col = shown(l.col_combo);
                const QRect row = shown(l.row_combo);
                const QRect out = shown(l.out_combo);
                const std::string where = std::to_string(f.ch) + " n " + std::to_string(n) +
                                          " combo " + std::to_string(combo_h);
                EXPECT_FALSE(col.intersects(row)) << where;
                EXPECT_TRUE(l.axis_area.contains(col)) << where;
                EXPECT_TRUE(l.axis_area.contains(row)) << where;
                EXPECT_FALSE(row.intersects(l.row_head_area)) << where;
                EXPECT_FALSE(out.intersects(l.out_list)) << where;
                EXPECT_TRUE(l.out_area.contains(out)) << where;
                EXPECT_TRUE(l.out_area.contains(l.out_list)) << where;
                EXPECT_GT(l.out_list.height(), 2 * f.ch) << where;
                EXPECT_EQ(l.cell_area.top(), l.row_head_area.top()) << where;
                EXPECT_EQ(l.cell_area.top(), l.axis_area.bottom() + 1) << where;
                EXPECT_EQ(l.cell_area.size(), parts.cell_area.size()) << where;
                EXPECT_LE(matrix_col_header_rect(l, n - 1).bottom(), l.cell_area.top()) << where;
                EXPECT_TRUE(l.sel_area.top() > l.area.bottom()) << where;
                if (combo_h <= f.ch * 3 / 4) {
                    EXPECT_EQ(l.cell_area, parts.cell_area) << where;
                    EXPECT_EQ(l.row_combo, parts.row_combo) << where;
                    EXPECT_EQ(l.out_list, parts.out_list) << where;
                    EXPECT_EQ(l.client, parts.client) << where;
                }
            }
        }
    }
}

TEST(MatrixLayout, CellsAndTheirHits) {
    const MatrixLayout l = matrix_layout(3, 2, cw, ch);
    const QRect c = matrix_cell_rect(l, 1, 2);
    EXPECT_EQ(c, QRect(2 * 4 * cw + l.cell_area.left() + 2, 2 * (ch + 1) + l.cell_area.top(),
                       4 * cw - 3, 2 * ch - 3));
    struct Case {
        QPoint point;
        std::optional<CellIndex> cell;
    };
    const Case cases[] = {
        {c.center(), CellIndex{1, 2}},
        {c.topLeft(), CellIndex{1, 2}},
        {c.bottomRight(), CellIndex{1, 2}},
        {c.topLeft() - QPoint(1, 0), std::nullopt},  // the grid line between cells
        {c.bottomRight() + QPoint(0, 1), std::nullopt},
        {matrix_cell_rect(l, 0, 0).center(), CellIndex{0, 0}},
        {l.cell_area.bottomRight() + QPoint(1, 1), std::nullopt},
        {l.row_head_area.center(), std::nullopt},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(matrix_cell_at(l, k.point), k.cell) << k.point.x() << "," << k.point.y();
    }
}

TEST(MatrixPattern, BayerRowsAndTheWhiteShareOfAWeight) {
    const int first[] = {0, 32, 8, 40, 2, 34, 10, 42};
    const int second[] = {48, 16, 56, 24, 50, 18, 58, 26};
    for (int k = 0; k < 8; ++k) {
        // Entry [x][y]: x picks the row of the matrix.
        EXPECT_EQ(bayer_threshold(0, k), first[k]);
        EXPECT_EQ(bayer_threshold(1, k), second[k]);
    }
    struct Case {
        bool rule;
        bool weighted;
        double weight;
        int level;
        int white;  // of the 64 pixels
    };
    const Case cases[] = {
        {false, false, 1.0, 0, 0},  {true, false, 1.0, 64, 64},  {true, true, 0.5, 32, 32},
        {true, true, 0.25, 16, 16}, {true, true, 0.999, 63, 63}, {true, true, 0.0, 0, 0},
    };
    for (const Case& k : cases) {
        const int level = matrix_fill_level(k.rule, k.weighted, k.weight);
        EXPECT_EQ(level, k.level) << k.weight;
        int white = 0;
        for (int py = 0; py < 8; ++py) {
            for (int px = 0; px < 8; ++px) {
                white += matrix_pattern_white(px, py, level) ? 1 : 0;
            }
        }
        EXPECT_EQ(white, k.white) << k.weight;
    }
    // Half white is every other pixel of the threshold order, spread evenly:
    // each row of the pattern holds four.
    for (int py = 0; py < 8; ++py) {
        int row = 0;
        for (int px = 0; px < 8; ++px) {
            row += matrix_pattern_white(px, py, 32) ? 1 : 0;
        }
        EXPECT_EQ(row, 4);
    }
}

}  // namespace
