#include "vareditor/text_fields.h"

#include <QLineEdit>

#include "shell/cp1252_validator.h"
#include "shell/orb_window.h"
#include "widgets/control_id.h"

QLineEdit* make_text_field(QWidget* parent, int id, int max_chars) {
    auto* edit = new QLineEdit(parent);
    set_control_id(edit, id);
    edit->setMaxLength(max_chars);
    // The validator is a child of the edit and is deleted with it.
    edit->setValidator(new Cp1252Validator(edit));
    return edit;
}

std::string field_text(const QLineEdit* field) {
    return field->text().toStdString();
}

Window owner_handle(QWidget* widget) {
    OrbWindow* window = OrbWindow::enclosing(widget);
    return window ? window->handle() : nullptr;
}
