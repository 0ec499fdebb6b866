#include "vareditor/coordinate_bar.h"

CoordinateBar::CoordinateBar(Project* project, Variable* variable, MemberEditor* editor,
                             QWidget* parent)
    : QWidget(parent), project_(project), variable_(variable), editor_(editor) {}

MsgResult CoordinateBar::on_message(std::uint32_t, WParam, LParam) {
    update();
    return 0;
}
