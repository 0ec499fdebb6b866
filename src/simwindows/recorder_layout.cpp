/*
 * Stacks the recorder's plot above its list, both equally wide, in character units.
 */
#include "simwindows/recorder_layout.h"

#include <algorithm>

QSize recorder_client_size(int cw, int ch) {
    return {25 * cw, 13 * ch};
}

RecorderLayout recorder_layout(QSize client, int cw, int ch) {
    const int w = std::max(client.width() - 4 * cw, 20 * cw);
    int plot_h = 3 * ch;
    int list_h = 2 * ch;
    if (client.height() >= 8 * ch) {
        // With ch = 16 and height 208, rest is 160, the list 64 and the plot 96.
        const int rest = client.height() - 3 * ch;
        list_h = std::min(rest / 2, 4 * ch);
        plot_h = rest - list_h;
    }
    RecorderLayout l;
    l.plot = QRect(2 * cw, ch, w, plot_h);
    l.list = QRect(2 * cw, ch + plot_h + ch, w, list_h);
    return l;
}
