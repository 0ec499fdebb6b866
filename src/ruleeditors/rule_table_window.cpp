#include "ruleeditors/rule_table_window.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/activity_marks.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"

RuleTableWindow::RuleTableWindow(RuleSet* rule_set)
    : rule_set_(rule_set), font_(rule_table_font()), metrics_(rule_table_metrics(font_)) {
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setPageStep(kRuleTableVisibleRows);
    setFocusPolicy(Qt::StrongFocus);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
    update_scroll();
    setWindowTitle(ruleset_window_title(rule_set));
}

MenuKind RuleTableWindow::menu_kind() const {
    return MenuKind::RuleTable;
}

void RuleTableWindow::on_destroy() {
    // The back reference is cleared only while it still names this window, so another window
    // entered there keeps its place.
    if (rule_set_ && rule_set_->window == handle()) {
        rule_set_->window = nullptr;
    }
    rule_set_ = nullptr;
}

MsgResult RuleTableWindow::on_message(std::uint32_t msg, WParam, LParam) {
    switch (msg) {
        case UM_MEMBER_DELETING:
        case UM_VARIABLE_CHANGING:
        case UM_VARIABLE_DELETING:
            // Returns straight after destroy() so that no member is used once the window is being
            // torn down.
            OrbWindow::destroy(this);
            return 0;
        case UM_MEMBER_EDITED:
        case UM_VARIABLE_EDITED:
            update_scroll();
            update();
            return 0;
        default:
            return 0;
    }
}

QPoint RuleTableWindow::table_origin() const {
    return QPoint(2 * metrics_.char_w, metrics_.char_h);
}

int RuleTableWindow::first_rule() const {
    return scroll_->value();
}

QSize RuleTableWindow::sizeHint() const {
    const QSize table = rule_table_picture_size(rule_set_, metrics_, kRuleTableVisibleRows);
    return QSize(
        table.width() + grade_column_width() + 4 * metrics_.char_w + scroll_->sizeHint().width(),
        table.height() + 2 * metrics_.char_h);
}

bool RuleTableWindow::grade_column() const {
    return ActivityFeed::instance().shown(project());
}

int RuleTableWindow::grade_column_width() const {
    return grade_column() ? kRuleTableGradeChars * metrics_.char_w : 0;
}

void RuleTableWindow::activity_changed() {
    if (grade_column() != placed_grade_column_) {
        place_scroll();
        // The user asked for the column: the window makes room for it.
        if (placed_grade_column_ &&
            ActivityFeed::instance().choice() == ActivityFeed::Choice::Always &&
            width() < sizeHint().width()) {
            resize_frame(QSize(sizeHint().width(), height()));
        }
    }
    update();
}

void RuleTableWindow::update_scroll() {
    const int rules = static_cast<int>(rule_table_rows(rule_set_).size());
    const int hidden = rules - visible_rows_;
    scroll_->setRange(0, std::max(0, hidden));
    scroll_->setPageStep(visible_rows_);
    scroll_->setVisible(hidden > 0);
    place_scroll();
}

// Beside the body rows, right of the table.
void RuleTableWindow::place_scroll() {
    const QSize table = rule_table_picture_size(rule_set_, metrics_, visible_rows_);
    const QPoint origin = table_origin();
    placed_grade_column_ = grade_column();
    scroll_->setGeometry(origin.x() + table.width() + grade_column_width() + 1,
                         origin.y() + metrics_.row_h, scroll_->sizeHint().width(),
                         visible_rows_ * metrics_.row_h);
}

void RuleTableWindow::resizeEvent(QResizeEvent* event) {
    RuleSetView::resizeEvent(event);
    // The rows below the header that fit above the bottom margin.
    const int header = rule_table_picture_size(rule_set_, metrics_, 0).height();
    const int body = height() - 2 * metrics_.char_h - header;
    visible_rows_ = std::max(1, body / std::max(1, metrics_.row_h));
    update_scroll();
}

void RuleTableWindow::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (!scroll_->isHidden() && notches != 0) {
        scroll_->setValue(scroll_->value() - notches * scroll_->pageStep());
    }
    event->accept();
}

void RuleTableWindow::keyPressEvent(QKeyEvent* event) {
    const int page = scroll_->pageStep();
    const int value = scroll_->value();
    switch (event->key()) {
        case Qt::Key_Home:
            scroll_->setValue(0);
            break;
        case Qt::Key_End:
            scroll_->setValue(scroll_->maximum());
            break;
        case Qt::Key_PageUp:
            scroll_->setValue(value - page);
            break;
        case Qt::Key_PageDown:
            scroll_->setValue(value + page);
            break;
        case Qt::Key_Up:
            scroll_->setValue(value - 1);
            break;
        case Qt::Key_Down:
            scroll_->setValue(value + 1);
            break;
        default:
            RuleSetView::keyPressEvent(event);
            return;
    }
    event->accept();
}

void RuleTableWindow::paintEvent(QPaintEvent*) {
    if (!rule_set_) {
        return;
    }
    QPainter p(this);
    p.setFont(font_);
    paint_rule_table(p, rule_set_, table_origin(), metrics_, first_rule(), visible_rows_);
    if (grade_column()) {
        const QuietResult* activity = this->activity();
        paint_rule_table_grades(p, rule_set_, table_origin(), metrics_,
                                activity ? rule_table_grades(rule_table_rows(rule_set_), *activity)
                                         : std::vector<Grade>(),
                                first_rule(), visible_rows_);
    }
}

OrbWindow* create_rule_table_window(QMdiArea* client, Project* project, RuleSet* rule_set) {
    if (!client || !rule_set) {
        return nullptr;
    }
    return show_rule_set_view(client, project, new RuleTableWindow(rule_set));
}
