#pragma once
// The data generator ("Datengenerator", "SIM:SimScope"), one of the two
// simulation tool windows: a row per input variable with its "von" and
// "bis" edits, the step count ("Schrittanzahl:") and the buttons "Start"
// and "Stop". "Start" runs a GeneratorRun, one step per tick of a 1 ms
// single-shot timer that is armed again only after the step, so steps never
// pile up.
//
// The tool lives while the project's windows are open; its MDI sub-window
// is shown and hidden by UM_TOOL_SHOW (and the command "Daten&generator").
// The rows and their edits exist only while it is shown. A project without
// input variables shows no window. While its own run lasts the window
// cannot be closed.

#include <QSize>
#include <vector>

#include "simwindows/generator_keys.h"
#include "simwindows/generator_run.h"
#include "simwindows/tool_window.h"

class QLineEdit;
class QMdiArea;
class QPushButton;
class QTimer;
struct Project;
struct RecordRebind;
struct Variable;

class GeneratorWindow : public ToolWindow {
    Q_OBJECT
  public:
    // The tool of `project` (not owned), hidden.
    explicit GeneratorWindow(Project* project);

    MenuKind menu_kind() const override;
    void on_destroy() override;
    QSize sizeHint() const override;

    bool own_run() const { return own_run_; }
    bool sim_active() const { return sim_active_; }
    const GeneratorRun& run() const { return run_; }
    QTimer* timer() const { return timer_; }

    // The controls, for tests and the screenshots.
    int row_count() const { return static_cast<int>(rows_.size()); }
    Variable* row_variable(int row) const { return rows_[static_cast<std::size_t>(row)].variable; }
    QLineEdit* from_edit(int row) const { return rows_[static_cast<std::size_t>(row)].from; }
    QLineEdit* to_edit(int row) const { return rows_[static_cast<std::size_t>(row)].to; }
    QLineEdit* count_edit() const { return count_; }
    QPushButton* start_button() const { return start_; }
    QPushButton* stop_button() const { return stop_; }

    // "Start" as a click on it does (the frame's "&Start" uses it).
    void click_start();
    // Ends this window's run as "Stop" does, at once (the frame's "S&top").
    void stop_run();

    // The MDI area activated this window's sub-window (true) or another.
    // Active, "Start" is enabled unless a run is on and "Stop" during the
    // own run, and the focus returns to where it was; inactive, both
    // buttons are disabled.
    void activated(bool active);

  protected:
    // UM_SIM_STARTED, UM_SIM_STOPPED, UM_SIM_TICK, UM_VARIABLE_CHANGED,
    // UM_VARIABLE_DELETING, UM_RECORDS_REPLACED.
    MsgResult on_tool_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    // A row per input; none: no window.
    bool open_contents() override;
    // Not during the own run.
    bool close_contents() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Row {
        Variable* variable;
        QLineEdit* from;
        QLineEdit* to;
    };

    void add_row(Variable* variable);
    void remove_row(const Variable* variable);
    // UM_RECORDS_REPLACED: the rows follow their variables' new records;
    // false when the window cannot (a run is on, no input is left).
    bool records_replaced(const RecordRebind& rebind);
    QLineEdit* new_edit();
    void place_controls();
    void set_active(bool active);
    // Start and Stop as the run state and the activation say (see
    // activated), whoever started or stopped the run.
    void update_buttons();
    bool is_active() const;
    void set_default(QPushButton* button);
    // Greys or enables "Close" in the sub-window's system menu.
    void allow_close(bool allowed);

    void run_started(Window sender);
    void run_stopped(Window sender);
    void tick();
    void step();

    QWidget* control(GeneratorFocus focus) const;
    bool focus_of(const QObject* widget, GeneratorFocus* focus) const;

    Project* project_;
    std::vector<Row> rows_;
    QLineEdit* count_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QWidget* focus_ = nullptr;
    QTimer* timer_;
    GeneratorRun run_;
    bool sim_active_ = false;
    bool own_run_ = false;
    bool active_ = false;
};

// The registry's factory: the tool of `project` in the MDI area, hidden.
OrbWindow* create_generator_window(QMdiArea* client, Project* project);
