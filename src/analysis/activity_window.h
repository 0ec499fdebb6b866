#pragma once
// The window "Regelaktivität": at the present inputs, every rule with its
// firing grade, strongest first, and below them each rule output with its
// attributes' functions, each filled up to the grade it is concluded with
// (the clipped output sets), and the crisp value the defuzzification gives.
// The grades are the quiet evaluation's (surface/rule_activity.h): the
// window changes nothing in the model.
//
// It shows the one quiet evaluation per change the rule views share
// (widgets/quiet_feed.h): each notification of the project's hub, each step
// of a run, another value of an input, the model's revision; hidden, it
// asks for none.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "engine/quiet_eval.h"
#include "shell/orb_window.h"
#include "surface/rule_activity.h"

class QTreeWidget;
struct Project;

class ClippedSetsWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ClippedSetsWidget(QWidget* parent = nullptr);
    // The outputs to draw, with their attributes' grades and crisp values,
    // copied from the records: a deletion or an undo may free them before
    // the window computes again, and a paint may come first.
    struct Curve {
        std::int16_t colour_index;
        std::vector<QPoint> points;  // x as the index, y as the grade
        Grade grade;                 // how far it is filled
    };
    struct Output {
        QString name;
        QString unit;
        std::uint16_t resolution;
        double lower_bound;
        double step;
        double value;
        std::vector<Curve> curves;  // per attribute, list order
    };
    void show_outputs(std::vector<Output> outputs, Grade full_scale);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<Output> outputs_;
    Grade full_scale_ = 255;
};

class ActivityWindow : public OrbWindow {
    Q_OBJECT

  public:
    ActivityWindow();
    ~ActivityWindow() override;

    void recompute();
    QTreeWidget* list() const { return list_; }
    const ActivityReport& report() const { return report_; }

  protected:
    void on_mdi_activate(bool active) override;
    void showEvent(QShowEvent* event) override;

  private:
    Project* project() const;

    QTreeWidget* list_;
    ClippedSetsWidget* sets_;
    ActivityReport report_;
    // Heard from the evaluation it shares with the rule views.
    std::uint64_t listener_ = 0;
};

// "&Regelaktivität": opens the window or brings it to the front; null
// without a frame.
ActivityWindow* open_activity_window();
