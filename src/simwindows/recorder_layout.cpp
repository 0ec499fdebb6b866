#include "simwindows/recorder_layout.h"

#include <algorithm>

QSize recorder_client_size(int cw, int ch) {
    return {25 * cw, 13 * ch};
}

RecorderLayout recorder_layout(QSize client, int cw, int ch, int zoom_width) {
    const int list_w = std::max(client.width() - 4 * cw, 20 * cw);
    const int plot_x = 7 * cw;
    const int plot_w = std::max(client.width() - plot_x - 2 * cw, 16 * cw);
    const int axis_h = ch + 6;
    int plot_h = 3 * ch;
    int list_h = 2 * ch;
    const int rest = client.height() - 4 * ch - 12;
    if (rest >= 5 * ch) {
        list_h = std::min(rest / 2, 4 * ch);
        plot_h = rest - list_h;
    }
    RecorderLayout l;
    l.plot = QRect(plot_x, ch, plot_w, plot_h);
    l.value_axis = QRect(0, ch, plot_x - 2, plot_h);
    l.step_axis = QRect(plot_x - 3 * cw, l.plot.bottom() + 3, plot_w + 5 * cw, axis_h);
    const int zoom_w = std::min(zoom_width > 0 ? zoom_width : 12 * cw, plot_w);
    l.zoom = QRect(l.plot.right() + 1 - zoom_w, 0, zoom_w, ch);
    l.title = QRect(cw / 2, 0, std::max(l.zoom.left() - cw - cw / 2, 0), ch);
    l.list = QRect(2 * cw, l.step_axis.bottom() + 1 + ch / 2, list_w, list_h);
    l.readout = QRect(2 * cw, l.list.bottom() + 1 + ch / 4, list_w, ch);
    return l;
}
