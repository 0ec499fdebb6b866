#pragma once
// Dialog sizes come from their content: the layout's size hint, grown to
// show the whole caption in the title bar. A size in dialog units is a lower
// bound on top of that, never a limit: texts and fonts differ from the ones
// the units were chosen for.

#include <QSize>

class QDialog;
class QFont;
class QFontMetrics;
class QString;
class QWidget;

// Dialog units in pixels: a quarter of the font's average character width
// across, an eighth of its height down.
QSize dialog_units_to_pixels(const QFontMetrics& fm, QSize units);

// The font a title bar draws a caption in, as far as it can be known: the
// widest of the platform's title font, the style's sub-window title font
// and the dialog's own font, bold (as title bars mostly are), for `caption`.
QFont caption_font(const QWidget* dialog, const QString& caption);

// The width a dialog needs for its caption: the caption text in the caption
// font and room for the title bar's icon and buttons.
int caption_width(const QDialog* dialog);

// Sizes the dialog (call it once its layout and caption are set): at least
// its size hint, the caption width and the given dialog units (none when
// empty), at most the screen. The caption width is also its minimum width.
void fit_dialog(QDialog* dialog, QSize units = QSize());
