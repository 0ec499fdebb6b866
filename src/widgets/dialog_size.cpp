#include "widgets/dialog_size.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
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

QFont caption_font(const QWidget* dialog, const QString& caption) {
    // The window manager draws the caption, mostly larger or bolder than
    // the dialog's text: measured in the dialog's font a title came out cut
    // ("Neue … menge").
    QFont widest;
    int widest_width = -1;
    for (QFont font : {dialog->font(), QFontDatabase::systemFont(QFontDatabase::TitleFont),
                       QApplication::font("QMdiSubWindowTitleBar")}) {
        font.setBold(true);
        const QFontMetrics fm(font);
        const int width = fm.horizontalAdvance(caption) + kTitleBarChromeLines * fm.height();
        if (width > widest_width) {
            widest = font;
            widest_width = width;
        }
    }
    return widest;
}

int caption_width(const QDialog* dialog) {
    const QString caption = dialog->windowTitle();
    const QFontMetrics fm(caption_font(dialog, caption));
    return fm.horizontalAdvance(caption) + kTitleBarChromeLines * fm.height();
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
