#pragma once
// The window "Regelaktivität": at the present inputs, every rule with its
// firing grade, strongest first, and below them each rule output with its
// attributes' functions, each filled up to the grade it is concluded with
// (the clipped output sets), and the crisp value the defuzzification gives.
// The grades are the quiet evaluation's (surface/rule_activity.h): the
// window changes nothing in the model.
//
// It follows the project as "Kennfeld" does: each notification of its hub
// and each step of a run, and a timer watching the model's revision. It
// keeps no pointer into the model between computations.

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "engine/quiet_eval.h"
#include "model/change_hub.h"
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

    void recompute();
    QTreeWidget* list() const { return list_; }
    const ActivityReport& report() const { return report_; }

  protected:
    void on_mdi_activate(bool active) override;

  private:
    Project* project() const;
    void subscribe();

    QTreeWidget* list_;
    ClippedSetsWidget* sets_;
    ActivityReport report_;
    QuietResult scratch_;
    Subscription subscription_;
    Project* subscribed_ = nullptr;
    QTimer pending_;
    QTimer watch_;
    std::uint64_t revision_ = 0;
};

// "&Regelaktivität": opens the window or brings it to the front; null
// without a frame.
ActivityWindow* open_activity_window();
