#pragma once
// The data recorder ("Datenschreiber", "ORB:TimeSim"), the other simulation
// tool window: after every simulation step it records the crisp value of
// every input and final output, and plots the ones selected in its list as
// curves over time, like a chart recorder. Its context menu exports what it
// recorded as CSV.
//
// The tool lives while the project's windows are open; its MDI sub-window
// is shown and hidden by UM_TOOL_SHOW (and the command "&Datenschreiber").
// Each showing starts with empty histories.

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "simwindows/recorder_model.h"
#include "simwindows/tool_window.h"

class QListWidget;
class QMdiArea;
struct Project;

class RecorderWindow;

// The plot ("ORB:TimeSimFkt"): paints the shown curves of its recorder.
class RecorderPlot : public QWidget {
    Q_OBJECT
  public:
    explicit RecorderPlot(RecorderWindow* recorder);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    RecorderWindow* recorder_;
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

    // Writes the recorded history as CSV, asking for the file; the
    // context menu's "Als CSV &exportieren...". True when written.
    bool export_csv();

    // Where the export goes: returns the chosen path, empty for cancel.
    // `start_dir` is where asking starts: the folder of the project's file
    // (project_folder). The default asks with Qt's file dialog; tests
    // replace it.
    static std::function<QString(QWidget* owner, const QString& start_dir)>& csv_path_hook();

  protected:
    // UM_SIM_CYCLE, UM_VARIABLE_CHANGED, UM_VARIABLE_DELETING; whether a
    // run is on does not matter: every step is recorded, whoever made it.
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
    void record();

    Project* project_;
    RecorderModel model_;
    RecorderPlot* plot_;
    QListWidget* list_;
};

// The registry's factory: the tool of `project` in the MDI area, hidden.
OrbWindow* create_recorder_window(QMdiArea* client, Project* project);
