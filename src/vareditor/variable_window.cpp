#include "vareditor/variable_window.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "foundation/errors.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "vareditor/coordinate_bar.h"
#include "vareditor/lingvar_layout.h"
#include "vareditor/member_dialog.h"
#include "vareditor/member_editor.h"
#include "vareditor/point_table.h"
#include "vareditor/points_dialog.h"
#include "widgets/control_id.h"
#include "widgets/member_palette.h"
#include "widgets/sunken_frame.h"

namespace {

constexpr int kListId = 100;

// The window's icon: three overlapping membership functions in the first
// attribute colours.
QIcon lingvar_icon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygon curves[] = {
        QPolygon({QPoint(1, 6), QPoint(8, 6), QPoint(16, 27)}),
        QPolygon({QPoint(4, 27), QPoint(16, 6), QPoint(28, 27)}),
        QPolygon({QPoint(16, 27), QPoint(24, 6), QPoint(31, 6)}),
    };
    // Attribute colour numbers start at 1, so the curves are blue, dark cyan and green. Number 0
    // would be black like the base line.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(member_colour(static_cast<std::int16_t>(i + 1))), 2.5));
        p.drawPolyline(curves[i]);
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(1, 28, 31, 28);
    return QIcon(pixmap);
}

}  // namespace

QString variable_window_title(const Variable* variable) {
    const QString name = QString::fromUtf8(variable->name);
    if (variable->unit[0]) {
        // Both texts go into one arg call, which replaces the places in a single pass; with two
        // calls a name containing %2 would be taken for a place itself.
        return QStringLiteral("Variable: %1 (%2)").arg(name, QString::fromUtf8(variable->unit));
    }
    return QStringLiteral("Variable: %1").arg(name);
}

VariableWindow::VariableWindow(Project* project, Variable* variable)
    : project_(project), variable_(variable) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    // The window itself takes the focus of a click on its disabled children,
    // and has it after an activation, so keys reach the editor.
    setFocusPolicy(Qt::ClickFocus);
    editor_ = new MemberEditor(variable, this);
    editor_->set_project(project);
    editor_->installEventFilter(this);

    list_ = new QListWidget(this);
    set_control_id(list_, kListId);
    list_->setItemDelegate(new MemberItemDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameStyle(QFrame::Box | QFrame::Plain);
    list_->setLineWidth(1);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            &VariableWindow::tell_editor_selection);
    fill_list();

    create_bar();
    setWindowTitle(variable_window_title(variable));
    setWindowIcon(lingvar_icon());
}

MenuKind VariableWindow::menu_kind() const {
    return MenuKind::LingVar;
}

// Must name the same commands that on_message handles under WM_COMMAND.
bool VariableWindow::handles_command(int command) const {
    return command == CMD_NEW_MEMBER || command == CMD_EDIT_MEMBER || command == CMD_SORT_MEMBERS;
}

QSize VariableWindow::sizeHint() const {
    return lingvar_client_size(char_width, char_height);
}

void VariableWindow::on_destroy() {
    // The variable's back pointer is cleared only if it still names this window, so another
    // window's entry is left alone.
    if (variable_ && variable_->window == handle()) {
        variable_->window = nullptr;
    }
    // The rows and the editor's marks point into the model, which may be
    // freed before the widgets are.
    editor_->on_message(UM_SELECT_MEMBER, 0, 0);
    // Without the blocker, clearing the list could emit a selection change and reach the editor
    // again through tell_editor_selection.
    const QSignalBlocker block(list_);
    list_->clear();
}

MsgResult VariableWindow::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case WM_COMMAND:
            switch (static_cast<int>(wparam)) {
                case CMD_NEW_MEMBER:
                    new_member();
                    break;
                case CMD_EDIT_MEMBER:
                    edit_member();
                    break;
                case CMD_SORT_MEMBERS:
                    sort_members();
                    break;
                case CMD_MEMBER_POINTS:
                    edit_points();
                    break;
                default:
                    break;
            }
            return 0;
        case UM_VARIABLE_REDRAW:
            // The dialogs send it after an edit, which may have renamed the
            // variable too.
            setWindowTitle(variable_window_title(variable_));
            update();
            editor_->on_message(msg, wparam, lparam);
            if (bar_) {
                bar_->on_message(msg, wparam, lparam);
            }
            return 0;
        case UM_VALUES_CHANGED:
            editor_->on_message(msg, 1, lparam);
            if (bar_) {
                bar_->on_message(msg, 1, lparam);
            }
            return 0;
        case UM_VARIABLE_CHANGING:
            if (bar_) {
                editor_->set_bar(nullptr);
                bar_->hide();
                bar_->deleteLater();
                bar_ = nullptr;
            }
            return 0;
        case UM_VARIABLE_CHANGED:
            editor_->update();
            if (!bar_) {
                create_bar();
            }
            place_children();
            return 0;
        case UM_SIM_STARTED:
        case UM_SIM_STOPPED:
            editor_->on_message(UM_SELECT_MEMBER, 0, to_lparam(selected_member()));
            if (bar_) {
                bar_->on_message(msg, wparam, lparam);
            }
            return 0;
        default:
            return 0;
    }
}

// Rebuilds the rows in the order of the variable's members. The signals are blocked, so the editor
// keeps its attribute although no row is selected afterwards; a caller that wants the selection
// back must restore it, as sort_members does.
void VariableWindow::fill_list() {
    const QSignalBlocker block(list_);
    list_->clear();
    for (Member* m : objlist_items<Member>(variable_->members)) {
        add_row(m);
    }
}

void VariableWindow::add_row(Member* member) {
    auto* item = new QListWidgetItem;
    // The row borrows the member and does not own it. The cast to void* is needed because
    // member_of reads exactly that type.
    item->setData(kMemberRole, QVariant::fromValue(static_cast<void*>(member)));
    list_->addItem(item);
}

void VariableWindow::create_bar() {
    bar_ = new CoordinateBar(project_, variable_, editor_, this);
    // A bar that is re-created while the window is inactive must start disabled like the other
    // children; the editor's state tells which it is.
    bar_->setEnabled(editor_->isEnabled());
    editor_->set_bar(bar_);
    // Its buttons and edits take no click that activates the window either.
    bar_->installEventFilter(this);
    // A click goes to the innermost widget under the cursor, so a filter on the bar alone would
    // miss its fields and buttons. Children added to the bar later would not be covered.
    for (QWidget* child : bar_->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    // A child created after its parent is visible stays hidden until it is shown explicitly.
    bar_->show();
}

void VariableWindow::place_children() {
    // Editor, list and bar are placed from one layout of the client size in character units. The
    // bar may be missing here while it is being re-created.
    const LingVarLayout layout = lingvar_layout(size(), char_width, char_height);
    editor_->setGeometry(layout.editor);
    list_->setGeometry(layout.list);
    if (bar_) {
        bar_->setGeometry(layout.bar);
    }
}

void VariableWindow::resizeEvent(QResizeEvent* event) {
    OrbWindow::resizeEvent(event);
    place_children();
}

void VariableWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect editor = editor_->geometry();
    static const char* const kLabels[] = {"1.0", "0.5", "0.0"};
    const auto boxes = grade_label_boxes(editor_->grid_rect().translated(editor.topLeft()),
                                         char_width, char_height);
    p.setPen(palette().color(QPalette::WindowText));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        p.drawText(boxes[i], Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(kLabels[i]));
        draw_sunken_frame(p, boxes[i], 1);
    }
    draw_sunken_frame(p, editor, 2);
    draw_sunken_frame(p, list_->geometry(), 2);
}

// Keys the window gets while it has the focus itself go to the editor; keys
// a child left unused and passed up stay here, and so do those the editor
// passes back up.
bool VariableWindow::forward_key(QKeyEvent* event) {
    // An event the editor does not accept is passed by Qt to its parent, which is this window. The
    // flag makes that second arrival fall through to OrbWindow instead of being sent to the editor
    // again without end.
    if (!hasFocus() || forwarding_key_) {
        return false;
    }
    forwarding_key_ = true;
    QCoreApplication::sendEvent(editor_, event);
    forwarding_key_ = false;
    // True means forwarded, not used: the editor may have ignored the key, and in that case the
    // nested call has already given it to OrbWindow.
    return true;
}

void VariableWindow::keyPressEvent(QKeyEvent* event) {
    if (!forward_key(event)) {
        OrbWindow::keyPressEvent(event);
    }
}

void VariableWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!forward_key(event)) {
        OrbWindow::keyReleaseEvent(event);
    }
}

void VariableWindow::on_mdi_activate(bool active) {
    set_active(active);
}

// Inactive, the children take no input: the first click only activates the
// window.
void VariableWindow::set_active(bool active) {
    editor_->setEnabled(active);
    list_->setEnabled(active);
    if (bar_) {
        bar_->setEnabled(active);
    }
    list_->viewport()->update();
    // Activated, the window itself has the focus, so keys reach the editor;
    // the list has it only once clicked.
    QWidget* focus = QApplication::focusWidget();
    // A focus already on a child, such as the list, is left there. With no focus widget at all
    // isAncestorOf gives false, so the window takes the focus.
    if (active && focus != this && !isAncestorOf(focus)) {
        setFocus();
    }
    if (active) {
        // One half of the pair that note_activating_click needs; the mouse focus in focusInEvent
        // is the other, and either may come first.
        just_activated_ = true;
        note_activating_click();
    }
}

// A click that activates the window is no click into it: the editor or the
// list it meets gets neither the press nor its release. Such a click gives
// the window the focus (its children are disabled while it is inactive) in
// the same round of the event loop as the activation, before the press is
// delivered.
void VariableWindow::focusInEvent(QFocusEvent* event) {
    if (event->reason() == Qt::MouseFocusReason) {
        mouse_focus_ = true;
        note_activating_click();
    }
    OrbWindow::focusInEvent(event);
}

// Called from both sides, it arms activating_press_ once activation and mouse focus have both been
// seen. Activation by keyboard sets just one of the flags, so the next click works normally.
void VariableWindow::note_activating_click() {
    if (just_activated_ && mouse_focus_) {
        activating_press_ = true;
    }
    // Runs when control is back in the event loop and forgets the whole state, so a later,
    // unrelated press is not swallowed. With this as context the call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        just_activated_ = false;
        mouse_focus_ = false;
        activating_press_ = false;
    });
}

// A press on a child of an inactive window (disabled, so it reaches the
// window) activates it; the child gets the release, which is swallowed.
void VariableWindow::mousePressEvent(QMouseEvent* event) {
    QMdiSubWindow* sub = mdi_frame();
    // In a window that is already active this is an ordinary press, and no release may be marked
    // for swallowing.
    if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub) {
        sub->mdiArea()->setActiveSubWindow(sub);
        swallow_release_ = true;
    }
    OrbWindow::mousePressEvent(event);
}

void VariableWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The release came to the window itself and not to a child, so the mark is dropped; left set,
    // it would swallow the release of a later click on a child.
    swallow_release_ = false;
    OrbWindow::mouseReleaseEvent(event);
}

// The press that activated the window and its release, on the editor, the
// list or the bar; true when swallowed.
bool VariableWindow::activating_click(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press moves the state on: activating_press_ is cleared and swallow_release_ set,
            // so the matching release is swallowed too and the click after it passes. A double
            // click counts as a press because Qt sends it in place of the second one.
            if (activating_press_) {
                activating_press_ = false;
                swallow_release_ = true;
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (swallow_release_) {
                swallow_release_ = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool VariableWindow::eventFilter(QObject* watched, QEvent* event) {
    // The list's clicks are judged at its viewport; list_ itself is left out so that an event
    // handed up from the viewport is not judged twice.
    if (watched != list_ && activating_click(event)) {
        return true;
    }
    if (watched == list_->viewport()) {
        return list_mouse(event);
    }
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key is not swallowed, so the list still receives it after the deletion.
        delete_member();
    }
    return false;
}

// The list's own mouse rules; true when the event is swallowed.
bool VariableWindow::list_mouse(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex top_index = list_->indexAt(QPoint(0, 0));
    // In an empty list there is no item at the top, and row 0 is assumed.
    const int top = top_index.isValid() ? top_index.row() : 0;
    const bool below = list_below_last_row(pos.y(), char_height, top, list_->count());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && below) {
        send_message(handle(), WM_COMMAND, CMD_NEW_MEMBER, 0);
        return true;
    }
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::RightButton) {
        if (below) {
            message_beep();
            return false;
        }
        const QModelIndex index = list_->indexAt(pos);
        // edit_member works on the selected row, so the row under the cursor has to be selected
        // before the command is sent.
        if (index.isValid()) {
            select_row(index.row());
        }
        send_message(handle(), WM_COMMAND, CMD_EDIT_MEMBER, 0);
        return true;
    }
    return false;
}

int VariableWindow::selected_row() const {
    // Goes by the selection and not by the current row, because Qt can keep a current row that is
    // not selected.
    const QList<QListWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.front());
}

Member* VariableWindow::selected_member() const {
    const int row = selected_row();
    return row < 0 ? nullptr : member_of(list_->model()->index(row, 0));
}

void VariableWindow::select_row(int row) {
    // Emits the selection change that informs the editor, unless the caller has blocked the list's
    // signals.
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void VariableWindow::tell_editor_selection() {
    editor_->on_message(UM_SELECT_MEMBER, 0, to_lparam(selected_member()));
}

void VariableWindow::new_member() {
    Member* member = new_member_dialog(this, variable_);
    if (!member) {
        return;
    }
    member->variable = variable_;
    if (member_insert(variable_, member) != MODEL_OK) {
        // Refused: it is in no list, so nobody else would free it.
        member_free(member);
        return;
    }
    announce(project_, change::AttributeAdded{variable_, member});
    add_row(member);
    {
        const QSignalBlocker block(list_);
        select_row(list_->count() - 1);
    }
    tell_editor_selection();
}

Member* VariableWindow::commanded_member() const {
    if (selected_row() < 0) {
        error_box(handle(), kErrNoAttribute);
        return nullptr;
    }
    Member* member = selected_member();
    if (!member) {
        message_beep();
    }
    return member;
}

void VariableWindow::edit_member() {
    Member* member = commanded_member();
    if (!member) {
        return;
    }
    if (edit_member_dialog(this, member)) {
        list_->viewport()->update();
        announce(project_, change::AttributeChanged{variable_, member});
    }
}

// The points of the selected attribute typed as numbers: one edit, made
// only on OK.
void VariableWindow::edit_points() {
    Member* member = commanded_member();
    if (!member) {
        return;
    }
    std::vector<MBPoint> points;
    if (!points_dialog(this, member, &points)) {
        return;
    }
    // OK on the rows as they were is no edit.
    std::vector<MBPoint> before;
    for (const MBPoint* p : objlist_items<MBPoint>(member->points)) {
        before.push_back(*p);
    }
    if (std::equal(points.begin(), points.end(), before.begin(), before.end(),
                   [](const MBPoint& a, const MBPoint& b) { return a.x == b.x && a.y == b.y; })) {
        return;
    }
    if (!member_replace_points(member, points)) {
        error_box(handle(), kErrMemory);
        return;
    }
    // The editor's marks stood for the points just freed.
    editor_->on_message(UM_SELECT_MEMBER, 0, to_lparam(member));
    announce(project_, change::AttributeChanged{variable_, member});
    set_modified();
}

void VariableWindow::sort_members() {
    variable_sort_members(variable_);
    Member* shown = editor_->selected();
    fill_list();
    if (shown) {
        for (int row = 0; row < list_->count(); ++row) {
            if (member_of(list_->model()->index(row, 0)) == shown) {
                const QSignalBlocker block(list_);
                select_row(row);
                break;
            }
        }
    }
    editor_->update();
    announce(project_, change::AttributesReordered{variable_});
    set_modified();
}

void VariableWindow::delete_member() {
    const int row = selected_row();
    Member* member = selected_member();
    if (row < 0 || !member) {
        return;
    }
    if (effective_locks(member) & VAR_LOCK_DELETE) {
        error_box(handle(), kErrMemberInUse);
        return;
    }
    if (member_is_connected(member)) {
        const QString text =
            QStringLiteral("Das Attribut '%1' ist noch verbunden. Trotzdem das Attribut löschen?")
                .arg(QString::fromUtf8(member->name));
        if (message_box(frame_window(), text.toStdString(), kAppTitle,
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
    }
    announce(project_, change::AttributeRemoving{variable_, member});
    {
        // No neighbour takes over the selection.
        const QSignalBlocker block(list_);
        delete list_->takeItem(row);
        list_->clearSelection();
        list_->setCurrentRow(-1);
    }
    member_remove(member);
    member_free(member);
    announce(project_, change::AttributeRemoved{variable_});
    editor_->on_message(UM_SELECT_MEMBER, 0, 0);
    editor_->update();
    // A deletion is a change to save like any other.
    set_modified();
}

VariableWindow* active_variable_window() {
    const Frame* frame = main_frame();
    QMdiSubWindow* sub = frame ? frame->mdi_client()->activeSubWindow() : nullptr;
    return sub ? qobject_cast<VariableWindow*>(sub->widget()) : nullptr;
}

// Returns null without a client or a variable; the project is not checked here.
OrbWindow* create_variable_window(QMdiArea* client, Project* project, Variable* variable) {
    if (!client || !variable) {
        return nullptr;
    }
    auto* window = new VariableWindow(project, variable);
    mdi_create(client, window, variable_window_title(variable));
    // The frame is sized to its own hint only when mdi_create has given the window one.
    if (QMdiSubWindow* sub = window->mdi_frame()) {
        sub->resize(sub->sizeHint());
    }
    return window;
}
