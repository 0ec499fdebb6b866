#include "vareditor/member_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/errors.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "vareditor/text_fields.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

MemberDialog::MemberDialog(QWidget* owner, Variable* variable, Member* member)
    : QDialog(owner), variable_(member ? member->variable : variable), member_(member) {
    setObjectName(QStringLiteral("MEMBER"));
    setWindowTitle(member ? QStringLiteral("Attribut bearbeiten")
                          : QStringLiteral("Neues Attribut"));
    auto* form = new QFormLayout(this);
    name_ = make_text_field(this, 10);
    form->addRow(QStringLiteral("&Name:"), name_);
    form->addRow(ok_cancel_row(this, &ok_));
    connect(name_, &QLineEdit::textChanged, this, &MemberDialog::on_edited);

    // setText emits textChanged at once, and the connection already stands, so on_edited needs
    // this flag to tell filling from typing.
    filling_ = true;
    if (member) {
        name_->setText(QString::fromUtf8(member->name));
        name_->setEnabled(!(effective_locks(member) & MEMBER_LOCK_NAME));
    }
    filling_ = false;
    // A new attribute's field is never filled, so no signal arrives to set the button; it is set
    // here for both cases.
    ok_->setEnabled(!name_->text().isEmpty());
    fit_dialog(this, QSize(122, 42));
}

std::string MemberDialog::name() const {
    return field_text(name_);
}

// Typing counts as an edit of the project; filling the field does not.
void MemberDialog::on_edited() {
    ok_->setEnabled(!name_->text().isEmpty());
    if (!filling_) {
        set_modified();
    }
}

void MemberDialog::accept() {
    if (!member_name_ok(variable_, member_, name().c_str())) {
        message_beep();
        error_box(owner_handle(parentWidget()), kErrMemberName);
        return;
    }
    QDialog::accept();
}

Member* new_member_dialog(QWidget* owner, Variable* variable) {
    if (!variable) {
        return nullptr;
    }
    MemberDialog dialog(owner, variable, nullptr);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    // Creating the attribute only after OK leaves nothing to free on cancel.
    Member* member = member_create(variable->resolution);
    if (!member) {
        return nullptr;
    }
    text_set(member->name, dialog.name().c_str(), kNameChars);
    member->colour_index = member_next_colour_index(variable);
    return member;
}

bool edit_member_dialog(QWidget* owner, Member* member) {
    if (!member) {
        return false;
    }
    MemberDialog dialog(owner, member->variable, member);
    if (dialog.exec() == QDialog::Accepted) {
        text_set(member->name, dialog.name().c_str(), kNameChars);
    }
    return true;
}
