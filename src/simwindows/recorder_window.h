#pragma once
// The data recorder ("Datenschreiber", "ORB:TimeSim"), the other simulation
// tool window: after every simulation step it records the crisp value of
// every input and final output, and plots the ones checked (selected) in
// its list as curves over time, like a chart recorder, one pixel per step,
// or the whole run fitted to the plot's width. A value axis in the units of
// the current trace stands left of the plot, a step axis below it; the
// mouse over the plot marks its step with a vertical line and lists every
// trace's value there. Its context menu chooses the zoom and exports what
// it recorded as CSV. Trace names follow a renamed variable.
//
// The tool lives while the project's windows are open; its MDI sub-window
// is shown and hidden by UM_TOOL_SHOW (and the command "&Datenschreiber").
// Each showing starts with empty histories.

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "model/change_hub.h"
#include "simwindows/recorder_layout.h"
#include "simwindows/recorder_model.h"
#include "simwindows/tool_window.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QToolButton;
struct Project;

class RecorderWindow;

// The plot ("ORB:TimeSimFkt"): paints the shown curves of its recorder and
// the line of the step under the mouse.
class RecorderPlot : public QWidget {
    Q_OBJECT
  public:
    explicit RecorderPlot(RecorderWindow* recorder);

    // The column of the step under the mouse, -1 for none.
    int hover_x() const { return hover_x_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    friend class RecorderWindow;
    // The mouse at column x (-1: gone): the line follows its step.
    void hover(int x);

    RecorderWindow* recorder_;
    int mouse_x_ = -1;  // where the mouse is
    int hover_x_ = -1;  // where its step is drawn
};

class RecorderWindow : public ToolWindow {
    Q_OBJECT
  public:
    // The tool of `project` (not owned), hidden.
    explicit RecorderWindow(Project* project);

    MenuKind menu_kind() const override;
    QSize sizeHint() const override;

    const RecorderModel& model() const { return model_; }
    RecorderPlot* plot() const { return plot_; }
    QListWidget* list() const { return list_; }
    // "Ganzer Lauf": checked fits the run to the width.
    QToolButton* zoom_button() const { return zoom_button_; }
    // The values at the step under the mouse (empty without one).
    QLabel* readout() const { return readout_; }

    // "1 Pixel je Schritt" or "Ganzer Lauf".
    void set_zoom(RecorderZoom zoom);
    // The trace the value axis shows, -1 for none.
    int axis_trace() const;

    // Writes the recorded history as CSV, asking for the file; the
    // context menu's "Als CSV &exportieren...". True when written.
    bool export_csv();

    // Where the export goes: returns the chosen path, empty for cancel.
    // `start_dir` is where asking starts: the folder of the project's file
    // (project_folder). The default asks with Qt's file dialog; tests
    // replace it.
    static std::function<QString(QWidget* owner, const QString& start_dir)>& csv_path_hook();

  protected:
    // UM_SIM_CYCLE, UM_VARIABLE_CHANGED, UM_VARIABLE_DELETING,
    // UM_RECORDS_REPLACED (the traces keep their samples); whether a run is
    // on does not matter: every step is recorded, whoever made it.
    MsgResult on_tool_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    // Empty histories of the project's inputs and final outputs.
    bool open_contents() override;
    bool close_contents() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    friend class RecorderPlot;
    void add_item(int index);
    void selection_changed();
    void check_changed(QListWidgetItem* item);
    void record();
    void on_change(const Change& change);
    void update_readout();
    void update_axes();
    void paint_axes(QPainter& p);
    RecorderLayout parts() const;

    Project* project_;
    RecorderModel model_;
    RecorderPlot* plot_;
    QListWidget* list_;
    QToolButton* zoom_button_;
    QLabel* readout_;
    Subscription subscription_;  // renames, while shown
};

// The registry's factory: the tool of `project` in the MDI area, hidden.
OrbWindow* create_recorder_window(QMdiArea* client, Project* project);
