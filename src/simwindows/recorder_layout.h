#pragma once
// Where the plot and the list of the data recorder window lie, from the
// client size W x H and the character size (cw, ch).

#include <QRect>
#include <QSize>

struct RecorderLayout {
    QRect plot;
    QRect list;
};

// The client area a new recorder window gets: 25 cw x 13 ch.
QSize recorder_client_size(int cw, int ch);

// Width w = max(W - 4cw, 20cw). H < 8ch: plot 3ch, list 2ch high; else with
// H' = H - 3ch, list min(H' / 2, 4ch), plot the rest. The plot at (2cw, ch),
// the list 1ch below it, both w wide.
RecorderLayout recorder_layout(QSize client, int cw, int ch);
