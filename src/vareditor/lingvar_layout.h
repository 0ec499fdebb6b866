#pragma once
// The geometry of a variable window in character units (cw, ch: the
// application font's average character width and height): where the
// membership-function editor, the attribute list and the coordinate bar go,
// the grade labels beside the editor, and which clicks fall below the last
// row of the list. Plain functions, so the rules are tested without a
// window.

#include <QRect>
#include <QSize>
#include <array>

struct LingVarLayout {
    QRect editor;
    QRect list;
    QRect bar;
};

// The client size a new window opens with: 60 cw × 17 ch.
QSize lingvar_client_size(int cw, int ch);

// The children for a client area of `client` (W × H): the editor 15 cw wide
// below W = 45 cw, else W − 30 cw; below H = 11 ch an editor 4 ch and a
// list 9 ch high, else H − 7 ch and H − 2 ch. Editor at (5 cw, ch), list at
// (8 cw + editor width, ch), 19 cw wide; the bar under the editor at
// (5 cw, editor height + ch + 3), as wide, 5 ch − 3 high.
LingVarLayout lingvar_layout(QSize client, int cw, int ch);

// The boxes of the labels "1.0", "0.5" and "0.0" (in this order), from
// x = cw to 4 cw and ch high, centred on the top, middle and bottom edge of
// the editor's grid (its pixels of grade 1 down to grade 0, in the
// window's coordinates).
std::array<QRect, 3> grade_label_boxes(const QRect& grid, int cw, int ch);

// Whether a press at viewport height `y` lies below the last row of a list
// of `count` rows of height `ch` scrolled to row `top`.
bool list_below_last_row(int y, int ch, int top, int count);
