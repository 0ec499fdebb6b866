#pragma once
// The one-line text fields of the variable editor's dialogs: at most 15
// characters (a name field's whole limit is taken over, none dropped), and
// only characters a project file can store. Also the owner handle their
// error boxes are shown for.

#include <string>

#include "platform/window.h"

class QLineEdit;
class QWidget;

// A line edit of `parent` with control id `id`, limited to `max_chars`.
QLineEdit* make_text_field(QWidget* parent, int id, int max_chars = 15);

// The field's text as UTF-8.
std::string field_text(const QLineEdit* field);

// The handle of the window a dialog belongs to (the nearest OrbWindow at or
// above `widget`), null (the frame) when there is none.
Window owner_handle(QWidget* widget);
