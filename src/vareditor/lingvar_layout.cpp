#include "vareditor/lingvar_layout.h"

QSize lingvar_client_size(int cw, int ch) {
    return {60 * cw, 17 * ch};
}

LingVarLayout lingvar_layout(QSize client, int cw, int ch) {
    const int w = client.width();
    const int h = client.height();
    const int fw = w < 45 * cw ? 15 * cw : w - 30 * cw;
    const bool low = h < 11 * ch;
    const int fh = low ? 4 * ch : h - 7 * ch;
    const int lh = low ? 9 * ch : h - 2 * ch;
    LingVarLayout layout;
    layout.editor = QRect(5 * cw, ch, fw, fh);
    layout.list = QRect(8 * cw + fw, ch, 19 * cw, lh);
    layout.bar = QRect(5 * cw, fh + ch + 3, fw, 5 * ch - 3);
    return layout;
}

std::array<QRect, 3> grade_label_boxes(const QRect& grid, int cw, int ch) {
    // The grid's edges as the window system counts them: bottom is the
    // first row below it.
    const int top = grid.top();
    const int bottom = grid.top() + grid.height();
    auto box = [&](int y) { return QRect(cw, y, 3 * cw, ch); };
    return {box(top - ch / 2), box(top + (bottom - top) / 2 - ch / 2), box(bottom - ch / 2)};
}

bool list_below_last_row(int y, int ch, int top, int count) {
    if (ch <= 0) {
        return false;
    }
    // The row number is taken unsigned: a press above the rows counts as far
    // below them.
    const unsigned row = static_cast<unsigned>(y) / static_cast<unsigned>(ch);
    return static_cast<long>(row) >= static_cast<long>(count) - top;
}
