#pragma once
// Where everything of the data generator window lies, in pixels computed
// from the character size (cw, ch) and the number of rows r; row i counts
// from 0. The window only places its controls and paints at these places.

#include <QRect>
#include <QSize>
#include <vector>

struct GeneratorLayout {
    QSize client;                 // the window's client area when it opens
    std::vector<QRect> labels;    // per row: the frame of its variable's name
    std::vector<QRect> from;      // per row: the "von" edit
    std::vector<QRect> to;        // per row: the "bis" edit
    std::vector<int> separators;  // y of the line under each row but the last
    QRect table;                  // the frame around the edits
    QRect from_head, to_head;     // where "von" and "bis" stand centred
    QRect count_label;            // "Schrittanzahl:"
    QRect count;                  // the step-count edit
    QRect start, stop;            // the buttons
};

// The name of a row and "Schrittanzahl:" start this far from the left.
int generator_text_left(int cw);

// y_i = (3ch/2 + 3) i + 2ch + ch/2; edits 8cw x 3ch/2 at 19cw and 27cw + 3;
// the step-count edit under the table at ch/2 + (3ch/2 + 3) r + 3ch; the
// buttons 2cw right of the table, 8cw x (ch + 3ch/4), "Start" at 2ch + ch/2
// and "Stop" at 3ch + ch/2 + 3ch/4 + 4. The client area is 48cw wide and
// ch/2 + (3ch/2)(r + 3) + 3ch high, or higher when the rows' three-pixel
// gaps would push the step-count edit out of it.
GeneratorLayout generator_layout(int cw, int ch, int rows);
