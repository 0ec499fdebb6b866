#pragma once
// The frame window of the workbench ("FuzzyMain"): a main window titled
// "Orbweaver" around the MDI area. It routes the menu commands (its own, and
// every other one to the active MDI child), keeps the tool windows and the project
// windows, and owns the project's life cycle commands (new, open, save).
//
// The frame's handle is that of its body, the OrbWindow that holds the MDI
// area; messages sent to it reach Frame::on_message, which announces the
// changes among them on the project's hub (model/change_hub.h).
//
// The active child's menu is the one its menu_kind() names; the frame
// installs it on activation. Every command has one action (shared by all
// menus); its item is enabled exactly when something handles the command
// (command_available), recomputed when the active child changes and when a
// popup opens. When any popup opens, the frame sends itself
// UM_SIMMENU_INIT for a "&Simulator" popup (so the tools set their check
// marks; children need not send it) and passes WM_INITMENUPOPUP with the
// popup to the active child.

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "platform/window.h"
#include "shell/menus.h"
#include "shell/settings.h"

class EditHistory;
class OrbWindow;
class QMdiArea;
class QMdiSubWindow;
struct Project;

class Frame : public QMainWindow {
    Q_OBJECT
  public:
    // The frame works on `project` (created by project_create; not owned)
    // and becomes frame_window().
    explicit Frame(Project* project);
    ~Frame() override;

    Window handle() const;
    QMdiArea* mdi_client() const { return mdi_; }
    Project* project() const { return project_; }
    // The project's undo history (a new one whenever the project's windows
    // open for a project made or read).
    EditHistory* history() const { return history_; }

    // Messages sent to the frame's handle.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);
    // A menu or accelerator command: the frame's own, or forwarded to the
    // active MDI child. Save and Save As answer 1 on success.
    MsgResult command(int command);

    // The built menu of that kind (built on first use).
    MenuSet* menu(MenuKind kind);
    // Shows that menu in the menu bar.
    void install_menu(MenuKind kind);
    MenuKind installed_menu() const { return installed_; }

    // True when the frame, the registry of window kinds or the active MDI
    // child handles the command.
    bool command_available(int command) const;
    // Enables every command's action by command_available.
    void update_command_states();

    // "Orbweaver", "Orbweaver (name)" or "Orbweaver (ohne Namen)", with the
    // modified mark.
    void update_title();

    // The project windows: the rule net, then the tool windows. A new undo
    // history starts with them unless `new_history` is false (the caller
    // started it already).
    bool open_project_windows(bool new_history = true);
    // The tool windows stay when `tools` is false (an undo rebinds them).
    void close_project_windows(bool tools = true);

    // Opens a project file as "Ö&ffnen..." does once a file was chosen: read,
    // name from the path, the project dialog "Projekt", the project windows.
    bool open_project_file(const QString& path);
    // Replaces the project as opening a file does, with what `build` makes
    // in the emptied project (an import): no file, the project dialog, the
    // project windows. False, with no project left, when `build` fails.
    // The caller asks the save question (confirm_discard) first.
    bool replace_project(const std::function<bool(Project*)>& build);
    // The same for a project handed over by a second start, which may come
    // while a dialog or box of this one is up: the opening waits until no
    // modal window is left (a project replaced under an open dialog would
    // get what that dialog stores), and is dropped when the frame has been
    // closed by then.
    void open_project_file_when_idle(const QString& path);
    // The file such a call still waits to open, empty when none.
    QString pending_open() const { return pending_open_; }

    // The file the project was read from or last saved to, empty when none.
    QString project_path() const { return project_path_; }
    // The name the writing modes of the file dialog offer: the project's
    // name in the folder of its file, or of the directory it was named from
    // (empty without a name).
    QString offered_name() const;

    // Before a step that replaces or drops a modified project: the save
    // question. False when the step is to be abandoned.
    bool confirm_discard();

    // Places and shows the frame as the settings say.
    void show_with_placement(const Placement& placement, QSize screen);

    // The dialogs the frame runs itself, replaceable for tests. Defaults:
    // the file dialog, the project dialog, the about box. (The dialogs of
    // other folders come from the registry of window kinds.)
    std::function<int(QWidget* owner, int mode, QString& path)> file_dialog_hook;
    std::function<int(QWidget* owner, Project* project, bool new_project)> project_dialog_hook;
    std::function<void(QWidget* owner)> about_hook;

  signals:
    // Every command as it starts, before it is handled or forwarded.
    void command_issued(int command);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void on_popup_show(QMenu* popup);
    void on_child_activated();
    void fill_window_list(QMenu* popup);
    // The sub-windows "&Fenster" lists, in the order they were made: those
    // shown (minimised ones too).
    QList<QMdiSubWindow*> listed_windows() const;
    void arrange_icons();
    OrbWindow* active_child() const;
    // One action per shortcut (menus.h), so the keys work whichever menu is
    // installed.
    void sync_shortcuts();

    int new_project();
    int open_project();
    int save();
    int save_as();
    int write_project(const QString& path);
    // Keeps the window layout of the project's file for its next opening
    // (shell/window_layout.h).
    void remember_layout();
    bool load_project(const QString& path);

    Project* project_;
    OrbWindow* body_;
    QMdiArea* mdi_;
    CommandActions actions_;
    std::map<QKeySequence, QAction*> shortcuts_;
    std::map<MenuKind, std::unique_ptr<MenuSet>> menus_;
    MenuKind installed_ = MenuKind::Init;
    bool menu_installed_ = false;
    QString project_path_;
    QString pending_open_;
    EditHistory* history_ = nullptr;
};

// The live frame, or null.
Frame* main_frame();
