#include "shell/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/about_box.h"
#include "shell/edit_history.h"
#include "shell/file_dialog.h"
#include "shell/mdi.h"
#include "shell/orb_window.h"
#include "shell/project_dialog.h"
#include "shell/shell_state.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"

namespace {

Frame* the_frame = nullptr;

// The frame's message target: the central widget around the MDI area.
class FrameBody : public OrbWindow {
  public:
    // The frame is a QMainWindow and has no message handle of its own; this body lends it one and
    // passes what arrives there to Frame::on_message.
    explicit FrameBody(Frame* frame) : OrbWindow(frame), frame_(frame) {}
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override {
        return frame_->on_message(msg, wparam, lparam);
    }

  private:
    Frame* frame_;
};

// Items of the window list are marked so they can be taken out again.
constexpr int kWindowListSeparator = -1;

// The commands the frame carries out itself, whatever is registered.
bool frame_command(int command) {
    // Keep this in step with the switch in command. Printing and the DLL dialog are left out
    // because command_available has to look whether a dialog is registered for them.
    switch (command) {
        case CMD_NEW:
        case CMD_OPEN:
        case CMD_SAVE:
        case CMD_SAVE_AS:
        case CMD_EXIT:
        case CMD_TILE:
        case CMD_CASCADE:
        case CMD_ARRANGE:
        case CMD_ABOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

Frame* main_frame() {
    return the_frame;
}

Frame::Frame(Project* project)
    : project_(project), actions_(this, [this](int cmd) { command(cmd); }) {
    body_ = new FrameBody(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    mdi_ = new QMdiArea(body_);
    mdi_->setObjectName(QStringLiteral("mdi_client"));
    layout->addWidget(mdi_);
    setCentralWidget(body_);
    setMinimumSize(kFrameMinWidth, kFrameMinHeight);
    // The resources live in the shell's static library: asking for them
    // here links them into every program with a frame.
    Q_INIT_RESOURCE(orbweaver);
    setWindowIcon(QIcon(QStringLiteral(":/icons/orbweaver.png")));

    const QFontMetrics fm(QApplication::font());
    char_width = fm.averageCharWidth();
    char_height = fm.height();

    sync_shortcuts();

    file_dialog_hook = [](QWidget* owner, int mode, QString& path) {
        return file_dialog(owner, mode, path);
    };
    project_dialog_hook = [](QWidget* owner, Project* p, bool new_project) {
        return project_dialog(owner, p, new_project);
    };
    about_hook = [](QWidget* owner) { about_box(owner); };

    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { on_child_activated(); });
    install_menu(MenuKind::Init);

    the_frame = this;
    set_frame_window(handle());
    set_save_handler([this] { return static_cast<int>(command(CMD_SAVE)); });
    // The editors mark the project modified through the model; the title
    // shows it.
    set_modified_hook([this] {
        update_title();
        announce(project_, change::Modified{get_modified() != 0});
    });
    history_ = new EditHistory(this, project_, static_cast<std::size_t>(undo_steps));
    update_title();
}

Frame::~Frame() {
    // The MDI area reports activations while it is torn down; the menus are
    // gone by then.
    disconnect(mdi_, nullptr, this, nullptr);
    set_save_handler(nullptr);
    set_modified_hook(nullptr);
    // A frame created later may have taken this place; its registration is then left alone.
    if (the_frame == this) {
        the_frame = nullptr;
        set_frame_window(nullptr);
    }
}

Window Frame::handle() const {
    return body_->handle();
}

MenuSet* Frame::menu(MenuKind kind) {
    auto& slot = menus_[kind];
    // A menu is built at its first use and kept in menus_, so its popups are connected once and
    // not again at each switch of the menu bar.
    if (!slot) {
        slot = menu_build(menu_definition(kind), this, actions_);
        for (QMenu* popup : slot->popups) {
            connect(popup, &QMenu::aboutToShow, this, [this, popup] { on_popup_show(popup); });
        }
        update_command_states();
    }
    return slot.get();
}

void Frame::install_menu(MenuKind kind) {
    MenuSet* set = menu(kind);
    // installed_ means something only once menu_installed_ is set. Going from one child to another
    // of the same menu kind leaves the bar as it is.
    if (menu_installed_ && installed_ == kind) {
        return;
    }
    menuBar()->clear();
    for (QMenu* popup : set->popups) {
        menuBar()->addMenu(popup);
    }
    installed_ = kind;
    menu_installed_ = true;
}

bool Frame::command_available(int cmd) const {
    if (frame_command(cmd)) {
        return true;
    }
    if (const CommandKind* kind = window_kinds().command(cmd)) {
        if (kind->tool) {
            const ToolEntry* entry = tool_entry(cmd);
            return entry && entry->active;
        }
        return kind->run && (!kind->enabled || kind->enabled());
    }
    const OrbWindow* child = active_child();
    return child && child->handles_command(cmd);
}

void Frame::sync_shortcuts() {
    // The registry may bring commands after the frame was built (a test's).
    for (const ShortcutDef& s : command_shortcuts()) {
        auto& action = shortcuts_[s.keys];
        if (!action) {
            action = new QAction(this);
            action->setShortcut(s.keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        const int cmd = s.command;
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this, cmd] { command(cmd); });
    }
}

void Frame::update_command_states() {
    sync_shortcuts();
    for (const auto& [cmd, action] : actions_.all()) {
        action->setEnabled(command_available(cmd));
        if (const CommandKind* kind = window_kinds().command(cmd); kind && kind->label) {
            QString text = kind->label();
            if (const QKeySequence keys = command_shortcut(cmd); !keys.isEmpty()) {
                text += QStringLiteral("\t") + shortcut_text(keys);
            }
            action->setText(text);
        }
    }
}

void Frame::update_title() {
    QString title = QString::fromUtf8(kAppTitle);
    if (project_ && project_->info) {
        const QString name = project_->info->name[0] ? QString::fromUtf8(project_->info->name)
                                                     : QStringLiteral("ohne Namen");
        title = QStringLiteral("%1 (%2)").arg(title, name);
    }
    // Qt shows its modified mark in place of "[*]" while setWindowModified is on, and shows
    // nothing there otherwise.
    setWindowTitle(title + QStringLiteral("[*]"));
    setWindowModified(project_ && project_->info && get_modified());
}

OrbWindow* Frame::active_child() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    auto* child = sub ? qobject_cast<OrbWindow*>(sub->widget()) : nullptr;
    // A sub-window can hold some other widget, or a child whose handle no longer leads to a
    // window; both count as no active child.
    return child && OrbWindow::from_handle(child->handle()) ? child : nullptr;
}

void Frame::on_child_activated() {
    OrbWindow* child = active_child();
    install_menu(child ? child->menu_kind() : MenuKind::Init);
    update_command_states();
}

void Frame::on_popup_show(QMenu* popup) {
    update_command_states();
    for (const auto& [cmd, kind] : window_kinds().commands) {
        if (kind.checked) {
            menu_check_command(popup, cmd, kind.checked());
        }
    }
    for (const auto& [name, set] : menus_) {
        if (set->simulator_popup == popup) {
            send_message(handle(), UM_SIMMENU_INIT, reinterpret_cast<WParam>(popup), 0);
        }
        if (set->window_popup == popup) {
            fill_window_list(popup);
        }
    }
    if (OrbWindow* child = active_child()) {
        send_message(child->handle(), WM_INITMENUPOPUP, reinterpret_cast<WParam>(popup), 0);
    }
}

void Frame::fill_window_list(QMenu* popup) {
    for (QAction* a : popup->actions()) {
        const int cmd = a->data().toInt();
        if (cmd >= CMD_FIRST_CHILD || cmd == kWindowListSeparator) {
            popup->removeAction(a);
            delete a;
        }
    }
    const auto subs = listed_windows();
    if (subs.isEmpty()) {
        return;
    }
    popup->addSeparator()->setData(kWindowListSeparator);
    for (int i = 0; i < subs.size(); ++i) {
        QAction* a =
            popup->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(subs[i]->windowTitle()));
        a->setData(CMD_FIRST_CHILD + i);
        a->setCheckable(true);
        a->setChecked(subs[i] == mdi_->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, i] { command(CMD_FIRST_CHILD + i); });
    }
}

QList<QMdiSubWindow*> Frame::listed_windows() const {
    // A tool window closed by the user is only hidden; one never opened is
    // hidden from the start. Neither is a window to switch to.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden()) {
            shown.append(sub);
        }
    }
    return shown;
}

void Frame::arrange_icons() {
    int x = 0;
    // Minimised windows are set side by side along the bottom edge, in creation order from the
    // left; the others keep their place.
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isMinimized()) {
            sub->move(x, mdi_->viewport()->height() - sub->height());
            x += sub->width();
        }
    }
}

MsgResult Frame::command(int cmd) {
    emit command_issued(cmd);
    switch (cmd) {
        case CMD_NEW:
            return new_project();
        case CMD_OPEN:
            return open_project();
        case CMD_SAVE:
            return save();
        case CMD_SAVE_AS:
            return save_as();
        case CMD_EXIT:
            close();
            return 0;
        case CMD_TILE:
            mdi_->tileSubWindows();
            return 0;
        case CMD_CASCADE:
            mdi_->cascadeSubWindows();
            return 0;
        case CMD_ARRANGE:
            arrange_icons();
            return 0;
        case CMD_SIM_STOP:
            // The flag is the frame's; a registered simulator stops its run too.
            set_sim_running(project_, false);
            break;
        case CMD_ABOUT:
            if (about_hook) {
                about_hook(this);
            }
            return 0;
        default:
            break;
    }
    if (const CommandKind* kind = window_kinds().command(cmd)) {
        if (kind->tool) {
            // Its command shows the open tool window or hides it again.
            ToolEntry* entry = tool_entry(cmd);
            if (entry && entry->active && entry->instance) {
                const MsgResult shown = tool_notify_one(entry, UM_TOOL_ISVISIBLE, 0, 0);
                tool_notify_one(entry, UM_TOOL_SHOW, shown ? 0 : 1, 0);
            }
            return 0;
        }
        if (kind->run) {
            // A copy: the command may replace the registry's entries.
            const CommandKind::Run run = kind->run;
            return run(this, project_);
        }
        return 0;
    }
    if (cmd >= CMD_FIRST_CHILD) {
        const auto subs = listed_windows();
        if (cmd - CMD_FIRST_CHILD < subs.size()) {
            mdi_->setActiveSubWindow(subs[cmd - CMD_FIRST_CHILD]);
            return 0;
        }
    }
    // A child gets the commands it claims, as its menu shows them.
    if (OrbWindow* child = active_child(); child && child->handles_command(cmd)) {
        return send_message(child->handle(), WM_COMMAND, static_cast<WParam>(cmd), 0);
    }
    return 0;
}

MsgResult Frame::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    // What the rule net and the simulator send the frame, they announce on
    // the project's hub: the hub reaches the windows in their order.
    switch (msg) {
        case WM_COMMAND:
            return command(static_cast<int>(wparam));
        case UM_VARIABLE_CHANGING:
            announce(project_, change::VariableChanging{from_lparam<Variable>(lparam)});
            return 0;
        case UM_VARIABLE_CHANGED:
            announce(project_, change::VariableChanged{from_lparam<Variable>(lparam)});
            return 0;
        case UM_VARIABLE_DELETING:
            announce(project_, change::VariableDeleting{from_lparam<Variable>(lparam)});
            return 0;
        case UM_SIM_CYCLE:
            announce(project_, change::RunCycle{});
            return 0;
        case UM_SIM_STARTED:
            set_sim_running(project_, true);
            announce(project_, change::RunStarted{reinterpret_cast<Window>(wparam)});
            return 0;
        case UM_SIM_STOPPED:
            set_sim_running(project_, false);
            announce(project_, change::RunStopped{reinterpret_cast<Window>(wparam)});
            return 0;
        case UM_SIMMENU_INIT:
            return tools_notify(msg, wparam, lparam);
        case UM_SIM_TICK: {
            // Back to the sender. A tick naming the frame itself would come
            // straight back here without end.
            auto* sender = reinterpret_cast<Window>(wparam);
            if (sender == handle()) {
                return 0;
            }
            return send_message(sender, UM_SIM_TICK, wparam, lparam);
        }
        default:
            return 0;
    }
}

bool Frame::open_project_windows(bool new_history) {
    if (!project_ || !project_->info) {
        return false;
    }
    // Without a registered rule net the project has only its tool windows.
    if (const auto& factory = window_kinds().rule_net) {
        OrbWindow* net = factory(mdi_, project_);
        if (!net) {
            return false;
        }
        project_->rule_net_window = net->handle();
    }
    // A project made or read starts a new history; a restored state keeps
    // its own.
    if (history_ && new_history && !history_->restoring()) {
        history_->restart();
    }
    return tools_open(mdi_, project_);
}

void Frame::close_project_windows(bool tools) {
    if (project_) {
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            if (v->window) {
                mdi_destroy(v->window);
                v->window = nullptr;
            }
        }
        for (RuleSet* rs : objlist_items<RuleSet>(project_->rule_sets)) {
            if (rs->window) {
                mdi_destroy(rs->window);
                rs->window = nullptr;
            }
        }
        if (project_->rule_net_window) {
            mdi_destroy(project_->rule_net_window);
        }
    }
    if (tools) {
        tools_close();
    }
    if (project_) {
        project_->rule_net_window = nullptr;
    }
}

void Frame::show_with_placement(const Placement& placement, QSize screen) {
    const Placement p = placement_limit(placement, screen);
    // Width and height count only as a pair: if either is the default, the frame gets three
    // quarters of the screen, 1200 by 900 on one of 1600 by 1200.
    if (p.width != kPlacementDefault && p.height != kPlacementDefault) {
        resize(p.width, p.height);
    } else {
        resize(screen * 3 / 4);
    }
    // With a default in either coordinate the frame is not moved, and the window system chooses
    // the place.
    if (p.left != kPlacementDefault && p.top != kPlacementDefault) {
        move(p.left, p.top);
    }
    // Taken before the frame is maximised, so it holds the normal rectangle. x() and y() match
    // what move takes, width() and height() what resize takes.
    window_placement = {x(), y(), width(), height(), p.maximized};
    if (p.maximized) {
        showMaximized();
    } else {
        show();
    }
}

void Frame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The normal rectangle must survive maximising and minimising, so positions in those states
    // are not recorded; resizeEvent does the same for the size.
    if (!isMaximized() && !isMinimized()) {
        window_placement.left = x();
        window_placement.top = y();
    }
}

void Frame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMaximized() && !isMinimized()) {
        window_placement.width = width();
        window_placement.height = height();
    }
}

void Frame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ModifiedChange) {
        // A maximised sub-window hands the frame its own modified flag and
        // clears the frame's when it closes or is restored: the mark is the
        // project's alone.
        const bool modified = project_ && project_->info && get_modified();
        if (isWindowModified() != modified) {
            setWindowModified(modified);
        }
    }
    if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized()) {
            window_placement.maximized = 1;
        } else if (!isMinimized()) {
            window_placement.maximized = 0;
        }
    }
}

void Frame::closeEvent(QCloseEvent* event) {
    if (project_ && project_->sim_running) {
        // The simulator steps on the project from its timer; it must stop
        // first.
        message_beep();
        error_box(handle(), kErrSimulatorRunning);
        event->ignore();
        return;
    }
    if (!confirm_discard()) {
        event->ignore();
        return;
    }
    remember_layout();
    close_project_windows();
    KillProject(project_);
    project_path_.clear();
    update_title();
    event->accept();
}
