#pragma once
// The rule matrix in character units: its regions, the places of its
// controls, the cells and which cell a point hits, and the dither pattern
// that shows a rule's weight. No widgets: the window places and paints what
// these compute.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

struct MatrixLayout {
    int n = 3;            // rows and columns
    QRect area;           // where clicks and the tool cursor count
    QRect axis_area;      // the two axis combos
    QRect col_head_area;  // the column attributes' names
    QRect row_head_area;  // the row attributes' names
    QRect cell_area;
    QRect out_area;  // output combo and its attribute list
    QRect sel_area;  // the selectors of the other inputs
    int selectors_per_row = 1;
    QRect col_combo;  // drop-down heights include the list
    QRect row_combo;
    QRect out_combo;
    QRect out_list;
    std::vector<QRect> selectors;  // one per input, in inputs order
    QSize client;                  // the window's client size
    int cw = 1;
    int ch = 1;
};

// The layout of an n × n matrix over `inputs` input variables. `combo_h`
// is the height a drop-down list takes on the screen: the column and row
// lists stand one above the other left of the column headings, and when
// the n heading rows do not hold both, the band of headings grows (and all
// below it moves down) so that they never overlap; the output's list and
// its attributes below it likewise. 0 keeps the rows the headings need.
MatrixLayout matrix_layout(int n, int inputs, int cw, int ch, int combo_h = 0);

// The cell of row i and column j.
QRect matrix_cell_rect(const MatrixLayout& layout, int i, int j);

struct CellIndex {
    int row;
    int col;
    bool operator==(const CellIndex&) const = default;
};

// The cell under a point; none between the cells and outside them.
std::optional<CellIndex> matrix_cell_at(const MatrixLayout& layout, QPoint point);

// The k-th column header's box (staggered one row down per column).
QRect matrix_col_header_rect(const MatrixLayout& layout, int k);
// The i-th row header's box.
QRect matrix_row_header_rect(const MatrixLayout& layout, int i);

// The threshold of pixel (x, y) of the 8 × 8 ordered-dither pattern.
int bayer_threshold(int x, int y);

// How much of a cell is white: 0 without a rule, 64 for a rule without a
// weighting, weight × 64 (truncated) with one.
int matrix_fill_level(bool has_rule, bool weighted, double weight);

// Pixel (x, y) of a cell's pattern is white (else the button face).
inline bool matrix_pattern_white(int x, int y, int level) {
    return bayer_threshold(x & 7, y & 7) < level;
}
