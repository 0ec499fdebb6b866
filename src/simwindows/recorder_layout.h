#pragma once
// Where the parts of the data recorder window lie, from the client size
// W x H and the character size (cw, ch): the plot with its value axis left
// of it and its step axis below, the title of the value axis and the zoom
// button above it, the list of traces, and the line of values at the step
// under the mouse at the bottom.

#include <QRect>
#include <QSize>

struct RecorderLayout {
    QRect plot;
    QRect list;
    QRect value_axis;  // left of the plot: ticks and numbers
    QRect step_axis;   // below the plot
    QRect title;       // above the value axis: the trace's name and unit
    QRect zoom;        // above the plot's right end
    QRect readout;     // the values under the mouse
};

// The client area a new recorder window gets: 25 cw x 13 ch.
QSize recorder_client_size(int cw, int ch);

// The plot from 7 cw to 2 cw before the right edge (at least 16 cw wide)
// and from ch down; the value axis fills the 7 cw left of it, the step axis
// the ch + 6 pixels below it. The list from 2 cw, at least 20 cw wide, a
// half ch below the axis, the readout ch high a quarter ch below the list.
// Of H' = H - 4ch - 12 the list gets min(H' / 2, 4ch) and the plot the
// rest; when H' < 5ch, the plot 3ch and the list 2ch. The zoom button
// `zoom_width` wide (0: 12 cw, never wider than the plot).
RecorderLayout recorder_layout(QSize client, int cw, int ch, int zoom_width = 0);
