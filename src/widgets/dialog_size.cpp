#include "widgets/dialog_size.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <algorithm>

namespace {

// Icon, minimize, maximize and close with their margins, in line heights.
constexpr int kTitleBarChromeLines = 7;

}  // namespace

QSize dialog_units_to_pixels(const QFontMetrics& fm, QSize units) {
    return QSize(units.width() * fm.averageCharWidth() / 4, units.height() * fm.height() / 8);
}

int caption_width(const QDialog* dialog) {
    const QFontMetrics fm = dialog->fontMetrics();
    return fm.horizontalAdvance(dialog->windowTitle()) + kTitleBarChromeLines * fm.height();
}

void fit_dialog(QDialog* dialog, QSize units) {
    dialog->ensurePolished();
    if (QLayout* layout = dialog->layout()) {
        layout->activate();
    }
    const int caption = caption_width(dialog);
    QSize size = dialog->sizeHint().expandedTo(QSize(caption, 0));
    if (units.isValid()) {
        size = size.expandedTo(dialog_units_to_pixels(dialog->fontMetrics(), units));
    }
    // A long text (a deep directory) must not push the buttons off screen.
    if (const QScreen* screen = dialog->screen()) {
        size = size.boundedTo(screen->availableSize());
    }
    dialog->setMinimumWidth(std::max(dialog->minimumSizeHint().width(), caption));
    dialog->resize(size);
}
