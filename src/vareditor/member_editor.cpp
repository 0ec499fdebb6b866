#include "vareditor/member_editor.h"

#include "platform/messages.h"

MemberEditor::MemberEditor(Variable* variable, QWidget* parent)
    : QWidget(parent), variable_(variable) {}

void MemberEditor::set_bar(CoordinateBar* bar) {
    bar_ = bar;
}

MsgResult MemberEditor::on_message(std::uint32_t msg, WParam, LParam lparam) {
    if (msg == UM_SELECT_MEMBER) {
        selected_ = from_lparam<Member>(lparam);
    }
    update();
    return 0;
}
