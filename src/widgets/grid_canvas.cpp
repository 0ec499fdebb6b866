#include "widgets/grid_canvas.h"

#include <QScrollBar>
#include <algorithm>

#include "widgets/char_units.h"

GridCanvas::GridCanvas(int scroll_max, QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, scroll_max);
    }
    horizontalScrollBar()->setSingleStep(std::max(1, char_width));
    verticalScrollBar()->setSingleStep(std::max(1, char_height));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
}

QPoint GridCanvas::scroll_position() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void GridCanvas::scroll_to(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void GridCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The character size is measured by the frame once the application runs;
    // a canvas made before that takes it up here.
    horizontalScrollBar()->setSingleStep(std::max(1, char_width));
    verticalScrollBar()->setSingleStep(std::max(1, char_height));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width() / 2));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / 2));
}
