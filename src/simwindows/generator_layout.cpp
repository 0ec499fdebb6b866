/*
 * Computes all rectangles in one pass from the character size and the row count, in integer
 * arithmetic and without touching a window.
 */
#include "simwindows/generator_layout.h"

#include <algorithm>

int generator_text_left(int cw) {
    return 3 * cw;
}

GeneratorLayout generator_layout(int cw, int ch, int rows) {
    GeneratorLayout l;
    const int edit_h = 3 * ch / 2;
    const int pitch = edit_h + 3;
    const int top = 2 * ch + ch / 2;
    const int from_x = 19 * cw;
    const int to_x = 27 * cw + 3;
    const int edit_w = 8 * cw;
    for (int i = 0; i < rows; ++i) {
        const int y = pitch * i + top;
        // A QRect made from two points includes both corners, hence the ones subtracted here and
        // below.
        l.labels.emplace_back(QPoint(2 * cw, y), QPoint(from_x - cw - 1, y + edit_h - 1));
        l.from.emplace_back(from_x, y, edit_w, edit_h);
        l.to.emplace_back(to_x, y, edit_w, edit_h);
        if (i + 1 < rows) {
            // The middle of the three-pixel gap: with ch 16, row 0 covers 40 to 63, the line is at
            // 65 and row 1 starts at 67.
            l.separators.push_back(y + edit_h + 1);
        }
    }
    const int table_right = 35 * cw + 3;
    l.table = QRect(QPoint(from_x, top), QPoint(table_right - 1, pitch * rows + top - 3 - 1));
    l.from_head = QRect(from_x, ch / 2, edit_w, 2 * ch - ch / 2);
    l.to_head = QRect(to_x, ch / 2, edit_w, 2 * ch - ch / 2);
    const int count_y = ch / 2 + pitch * rows + 3 * ch;
    l.count = QRect(to_x, count_y, edit_w, edit_h);
    l.count_label = QRect(QPoint(2 * cw, count_y), QPoint(to_x - cw - 1, count_y + edit_h - 1));
    const int button_x = table_right + 2 * cw;
    const int button_h = ch + 3 * ch / 4;
    l.start = QRect(button_x, top, edit_w, button_h);
    l.stop = QRect(button_x, 3 * ch + ch / 2 + 3 * ch / 4 + 4, edit_w, button_h);
    const int height = ch / 2 + edit_h * (rows + 3) + 3 * ch;
    // With ch 16 the first height wins up to 13 rows (440 against 439), the second from 14 on (464
    // against 466).
    l.client = QSize(48 * cw, std::max(height, count_y + edit_h + ch / 2));
    return l;
}
