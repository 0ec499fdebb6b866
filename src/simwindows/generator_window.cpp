#include "simwindows/generator_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "model/project.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/record_rebind.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "simwindows/generator_layout.h"
#include "widgets/sunken_frame.h"

namespace {

// The timer period of a run, in milliseconds.
constexpr int kPeriod = 1;
// What an edit holds at most.
constexpr int kEditChars = 15;

std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

GeneratorWindow::GeneratorWindow(Project* project) : ToolWindow(CMD_GENERATOR), project_(project) {
    timer_ = new QTimer(this);
    // Single shot, because tick() arms the timer again itself once a step is done and the run
    // still lasts.
    timer_->setSingleShot(true);
    timer_->setInterval(kPeriod);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

MenuKind GeneratorWindow::menu_kind() const {
    return MenuKind::SimScope;
}

QSize GeneratorWindow::sizeHint() const {
    return generator_layout(char_width, char_height, row_count()).client;
}

MsgResult GeneratorWindow::on_tool_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case UM_SIM_STARTED:
            run_started(reinterpret_cast<Window>(wparam));
            return 0;
        case UM_SIM_STOPPED:
            run_stopped(reinterpret_cast<Window>(wparam));
            return 0;
        case UM_SIM_TICK:
            step();
            return 0;
        case UM_VARIABLE_CHANGED: {
            auto* v = from_lparam<Variable>(lparam);
            if (!shown() || !v) {
                return 0;
            }
            const bool has_row = std::any_of(rows_.begin(), rows_.end(),
                                             [v](const Row& r) { return r.variable == v; });
            if (has_row && v->kind != VAR_INPUT) {
                remove_row(v);
            } else if (!has_row && v->kind == VAR_INPUT) {
                add_row(v);
                place_controls();
                update();
            }
            return 0;
        }
        case UM_VARIABLE_DELETING:
            if (auto* v = from_lparam<Variable>(lparam)) {
                run_.forget(v);
                if (shown()) {
                    remove_row(v);
                }
            }
            return 0;
        case UM_RECORDS_REPLACED:
            return records_replaced(*from_lparam<const RecordRebind>(lparam)) ? 1 : 0;
        default:
            return 0;
    }
}

// Builds the rows first, since the edit's object name and the layout depend on their number.
// Without a project or an input it returns false before the count edit and the buttons are made.
bool GeneratorWindow::open_contents() {
    if (!project_) {
        return false;
    }
    for (Variable* v : objlist_items<Variable>(project_->variables)) {
        if (v->kind == VAR_INPUT) {
            add_row(v);
        }
    }
    if (rows_.empty()) {
        return false;
    }
    count_ = new_edit();
    // The number follows the rows: with 3 rows the count edit is "id8".
    count_->setObjectName(QStringLiteral("id%1").arg(2 * (row_count() + 1)));
    // The run keeps its step count after end(), so a window shown again offers the last n, and 0
    // before the first run.
    count_->setText(QString::number(run_.step_count()));
    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("id1"));
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("id2"));
    stop_->setEnabled(false);
    for (QPushButton* b : {start_, stop_}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
        b->show();
    }
    set_default(start_);
    connect(start_, &QPushButton::clicked, this, [this] { click_start(); });
    connect(stop_, &QPushButton::clicked, this, [this] {
        // Posted, so the click handler has returned before the run is taken down.
        post_message(frame_window(), UM_SIM_STOPPED, reinterpret_cast<WParam>(handle()), 0);
    });
    // Only remembered here; set_active() gives it the real focus when the sub-window is activated.
    focus_ = rows_.front().from;
    place_controls();
    return true;
}

bool GeneratorWindow::close_contents() {
    // A run steps on the rows' inputs: it has to end first.
    if (own_run_) {
        return false;
    }
    // The edits and buttons are deleted at once and their pointers cleared, because
    // place_controls(), set_active() and the run handlers take a null pointer to mean that no
    // controls exist.
    for (Row& r : rows_) {
        delete r.from;
        delete r.to;
    }
    rows_.clear();
    delete count_;
    delete start_;
    delete stop_;
    count_ = nullptr;
    start_ = stop_ = nullptr;
    focus_ = nullptr;
    return true;
}

QLineEdit* GeneratorWindow::new_edit() {
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(kEditChars);
    edit->installEventFilter(this);
    edit->show();
    return edit;
}

bool GeneratorWindow::records_replaced(const RecordRebind& rebind) {
    if (run_.running()) {
        return false;
    }
    if (!shown()) {
        return true;
    }
    // The rows keep their texts where their variable is still an input.
    std::vector<const Variable*> gone;
    for (Row& row : rows_) {
        Variable* now = rebind.variable(row.variable);
        if (now && now->kind == VAR_INPUT) {
            row.variable = now;
        } else {
            gone.push_back(row.variable);
        }
    }
    for (const Variable* v : gone) {
        remove_row(v);
    }
    for (Variable* v : objlist_items<Variable>(project_->variables)) {
        const bool has_row =
            std::any_of(rows_.begin(), rows_.end(), [v](const Row& r) { return r.variable == v; });
        if (!has_row && v->kind == VAR_INPUT) {
            add_row(v);
        }
    }
    // Without an input the generator shows no window: it opens anew.
    if (rows_.empty()) {
        return false;
    }
    place_controls();
    update();
    return true;
}

void GeneratorWindow::add_row(Variable* variable) {
    rows_.push_back({variable, new_edit(), new_edit()});
}

// Does nothing for a variable without a row, so callers need not check first.
void GeneratorWindow::remove_row(const Variable* variable) {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [variable](const Row& r) { return r.variable == variable; });
    if (it == rows_.end()) {
        return;
    }
    // focus_ must leave the edits before they are deleted, or the next activation would focus a
    // dead widget.
    if (focus_ == it->from || focus_ == it->to) {
        focus_ = count_;
    }
    delete it->from;
    delete it->to;
    rows_.erase(it);
    place_controls();
    update();
}

void GeneratorWindow::place_controls() {
    const GeneratorLayout l = generator_layout(char_width, char_height, row_count());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].from->setGeometry(l.from[i]);
        rows_[i].to->setGeometry(l.to[i]);
    }
    // The count edit and both buttons are made and deleted together, so one test covers all three.
    if (count_) {
        count_->setGeometry(l.count);
        start_->setGeometry(l.start);
        stop_->setGeometry(l.stop);
    }
}

bool GeneratorWindow::is_active() const {
    QMdiSubWindow* sub = mdi_frame();
    return sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
}

void GeneratorWindow::set_active(bool active) {
    active_ = active;
    update_buttons();
    if (active && focus_) {
        focus_->setFocus();
    }
}

void GeneratorWindow::update_buttons() {
    if (!start_) {
        return;
    }
    const bool in_front = active_ || is_active();
    start_->setEnabled(in_front && !sim_active_);
    stop_->setEnabled(in_front && own_run_);
}

void GeneratorWindow::activated(bool active) {
    // The signal also comes when the user switches between two other sub-windows; the repeated
    // false ends here.
    if (active != active_) {
        set_active(active);
    }
}

// Finds "Close" by comparing each action's shortcuts with the platform's standard close keys. The
// isEmpty() test is needed because an empty list would equal that of every action without a
// shortcut, and all of those would be greyed.
void GeneratorWindow::allow_close(bool allowed) {
    if (QMdiSubWindow* sub = mdi_frame(); sub && sub->systemMenu()) {
        const QList<QKeySequence> close = QKeySequence::keyBindings(QKeySequence::Close);
        for (QAction* action : sub->systemMenu()->actions()) {
            if (!close.isEmpty() && action->shortcuts() == close) {
                action->setEnabled(allowed);
            }
        }
    }
}

// Exactly one button becomes the default. Both must exist.
void GeneratorWindow::set_default(QPushButton* button) {
    start_->setDefault(button == start_);
    stop_->setDefault(button == stop_);
}

void GeneratorWindow::click_start() {
    post_message(frame_window(), UM_SIM_STARTED, reinterpret_cast<WParam>(handle()), 0);
}

void GeneratorWindow::stop_run() {
    if (own_run_) {
        send_message(frame_window(), UM_SIM_STOPPED, reinterpret_cast<WParam>(handle()), 0);
    }
}

void GeneratorWindow::run_started(Window sender) {
    sim_active_ = true;
    if (sender != handle() || !shown()) {
        update_buttons();
        return;
    }
    if (own_run_) {
        // A second click that came before the first start was handled.
        return;
    }
    own_run_ = true;
    allow_close(false);
    std::vector<GeneratorRowText> texts;
    for (const Row& r : rows_) {
        texts.push_back({r.variable, text_of(r.from), text_of(r.to)});
    }
    const RunStart started = run_.start(project_, text_of(count_), texts, handle(), dll_registry);
    if (started != RunStart::started) {
        post_message(frame_window(), UM_SIM_STOPPED, reinterpret_cast<WParam>(handle()), 0);
        return;
    }
    timer_->start();
    set_default(stop_);
    update_buttons();
}

void GeneratorWindow::run_stopped(Window sender) {
    sim_active_ = false;
    own_run_ = false;
    allow_close(true);
    // However the run ended (its own Stop, the menu's, a failed step or
    // another window's run), the buttons follow the run state.
    update_buttons();
    if (sender == handle()) {
        timer_->stop();
        run_.end();
        if (count_) {
            count_->setText(QString::number(run_.step_count()));
            set_default(start_);
        }
    }
}

void GeneratorWindow::tick() {
    send_message(frame_window(), UM_SIM_TICK, reinterpret_cast<WParam>(handle()), 0);
    // Tested after the send, since the step may have ended the run and run_stopped() then cleared
    // own_run_; arming before it would leave a stray tick.
    if (own_run_) {
        timer_->start();
    }
}

// Does nothing unless this window's own run is going, so ticks of other runs pass by.
void GeneratorWindow::step() {
    if (!own_run_ || !run_.running()) {
        return;
    }
    if (count_) {
        // Shows the count before the step is made: with n = 10 it reads 10 at step 0 and 0 at step
        // 10, eleven steps in all. repaint() draws at once instead of waiting for the event loop.
        count_->setText(QString::number(run_.remaining()));
        count_->repaint();
    }
    const RunStep result = run_.step();
    // A finished and a failed run end the same way, through the frame.
    if (result != RunStep::more) {
        send_message(frame_window(), UM_SIM_STOPPED, reinterpret_cast<WParam>(handle()), 0);
    }
}

// The reverse of focus_of(). For From and To the row must be a valid index into rows_.
QWidget* GeneratorWindow::control(GeneratorFocus focus) const {
    switch (focus.control) {
        case GeneratorControl::From:
            return rows_[static_cast<std::size_t>(focus.row)].from;
        case GeneratorControl::To:
            return rows_[static_cast<std::size_t>(focus.row)].to;
        case GeneratorControl::Count:
            return count_;
        case GeneratorControl::Start:
            return start_;
        case GeneratorControl::Stop:
            return stop_;
    }
    return nullptr;
}

bool GeneratorWindow::focus_of(const QObject* widget, GeneratorFocus* focus) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (widget == rows_[i].from || widget == rows_[i].to) {
            *focus = {widget == rows_[i].from ? GeneratorControl::From : GeneratorControl::To,
                      static_cast<int>(i)};
            return true;
        }
    }
    // The null tests keep a null widget from matching a control that does not exist.
    if (widget && widget == count_) {
        *focus = {GeneratorControl::Count, 0};
    } else if (widget && widget == start_) {
        *focus = {GeneratorControl::Start, 0};
    } else if (widget && widget == stop_) {
        *focus = {GeneratorControl::Stop, 0};
    } else {
        return false;
    }
    return true;
}

bool GeneratorWindow::eventFilter(QObject* watched, QEvent* event) {
    GeneratorFocus at{};
    if (!focus_of(watched, &at)) {
        return OrbWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        focus_ = static_cast<QWidget*>(watched);
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab) {
        const GeneratorFocus next =
            generator_next_focus(at, row_count(), project_ && project_->sim_running != 0);
        if (QWidget* w = control(next)) {
            // A disabled button cannot take the focus; the window keeps it
            // where it was.
            w->setFocus(Qt::TabFocusReason);
            if (w->hasFocus() || w->isEnabled()) {
                focus_ = w;
            }
        }
        return true;
    }
    const bool is_edit =
        at.control != GeneratorControl::Start && at.control != GeneratorControl::Stop;
    if (is_edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        switch (generator_enter_action(sim_active_, own_run_)) {
            case EnterAction::ClickStart:
                start_->click();
                break;
            case EnterAction::ClickStop:
                stop_->click();
                break;
            case EnterAction::Nothing:
                break;
        }
        return true;
    }
    return false;
}

void GeneratorWindow::paintEvent(QPaintEvent*) {
    if (!shown()) {
        return;
    }
    QPainter p(this);
    const int cw = char_width;
    const int ch = char_height;
    // The same layout as in place_controls(), so the frames drawn here fit the edits and buttons.
    const GeneratorLayout l = generator_layout(cw, ch, row_count());
    p.setPen(palette().color(QPalette::WindowText));
    const int text_left = generator_text_left(cw);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRect& label = l.labels[i];
        // The text starts inside the frame and stops before its right edge: for a label from x = 0
        // to 99 and text_left 5 the width is 94, columns 5 to 98.
        p.drawText(QRect(text_left, label.top(), label.right() - text_left, label.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(rows_[i].variable->name));
        draw_sunken_frame(p, label, 1);
        draw_sunken_frame(p, l.from[i], 1);
        draw_sunken_frame(p, l.to[i], 1);
    }
    p.setPen(palette().color(QPalette::Dark));
    for (const int y : l.separators) {
        p.drawLine(l.labels.front().left(), y, l.table.right(), y);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(l.from_head, Qt::AlignCenter, QStringLiteral("von"));
    p.drawText(l.to_head, Qt::AlignCenter, QStringLiteral("bis"));
    const QRect& cl = l.count_label;
    p.drawText(QRect(text_left, cl.top(), cl.right() - text_left, cl.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Schrittanzahl:"));
    draw_sunken_frame(p, cl, 1);
    draw_sunken_frame(p, l.table, 2);
    draw_sunken_frame(p, l.count, 2);
    draw_sunken_frame(p, l.start, 2);
    draw_sunken_frame(p, l.stop, 2);
}

void GeneratorWindow::on_destroy() {
    // Stopped first, so that no tick follows into a window being destroyed.
    timer_->stop();
    if (own_run_) {
        // The project's windows close under a run: end it for everyone, so
        // the frame's flag and the locks go too. The frame no longer relays
        // to this window, so it ends its own run here.
        own_run_ = false;
        run_.end();
        send_message(frame_window(), UM_SIM_STOPPED, reinterpret_cast<WParam>(handle()), 0);
    }
}

OrbWindow* create_generator_window(QMdiArea* client, Project* project) {
    if (!client) {
        return nullptr;
    }
    auto* window = new GeneratorWindow(project);
    place_tool(client, window, QStringLiteral("Datengenerator"));
    QMdiSubWindow* sub = window->mdi_frame();
    // With the window as context object, Qt drops the connection when the window is destroyed, so
    // the captured pointer is not used afterwards. Without an active sub-window the argument is
    // null and counts as inactive.
    QObject::connect(client, &QMdiArea::subWindowActivated, window,
                     [window, sub](QMdiSubWindow* active) { window->activated(active == sub); });
    return window;
}
