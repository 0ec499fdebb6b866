#pragma once
// The window "Kennfeld": the control surface of one rule output over one or
// two inputs (surface/surface.h), as a heat map with its colour scale and
// contour lines, or for one input as the characteristic curve. The inputs
// not on an axis are held at their present values, each shown in a field
// where another value may be typed. The points where no rule concluding
// the output fires are hatched, the present inputs are marked, and the
// value under the mouse is shown below the plot.
//
// It follows the project: every notification of its hub and every step of
// a run computes it again (once per turn of the event loop), and a short
// timer watches the model's revision for what changes between
// notifications (a point being dragged). The window keeps the variables it
// shows by name and finds them in the project again for every computation,
// so a deleted variable never leaves it pointing at a freed record.

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <map>

#include "engine/quiet_eval.h"
#include "model/change_hub.h"
#include "shell/orb_window.h"
#include "surface/surface.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QSpinBox;
struct Project;

class SurfacePlotWidget : public QWidget {
    Q_OBJECT

  public:
    explicit SurfacePlotWidget(QWidget* parent = nullptr);
    void show_surface(const Surface* surface, std::vector<double> levels, double mark_x,
                      double mark_y);
    // What the mouse is over, as the line below the plot shows it.
    QString text_at(QPoint pixel) const;
    // The map's rectangle in the widget.
    QRect map_rect() const;
    // Where the present inputs are marked, in widget pixels.
    QPointF mark() const;
    const QImage& image() const { return image_; }

  signals:
    void hovered(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void render_image();
    const Surface* surface_ = nullptr;
    std::vector<double> levels_;
    double mark_x_ = 0, mark_y_ = 0;
    QImage image_;
};

class SurfaceWindow : public OrbWindow {
    Q_OBJECT

  public:
    SurfaceWindow();
    ~SurfaceWindow() override;

    // Chooses what is shown (by name; an empty y: the curve). False when a
    // name is not there.
    bool choose(const QString& output, const QString& x, const QString& y);
    void set_resolution(int samples);
    // Holds input `name` at `value` instead of its present value.
    bool hold(const QString& name, double value);
    // Computes and paints again now.
    void recompute();

    const Surface& surface() const { return surface_; }
    SurfacePlotWidget* plot() const { return plot_; }
    QString status_text() const;
    // How often the surface was computed (for tests and benchmarks).
    int computations() const { return computations_; }

  protected:
    void on_mdi_activate(bool active) override;
    // The plot is computed again before it paints or hovers on a project
    // that changed since: the surface points into the project's records,
    // which a deletion or an undo may have freed before the timer ran.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void subscribe();
    void fill_choices();
    void fill_held();
    void schedule();
    Project* project() const;

    QComboBox* output_;
    QComboBox* x_;
    QComboBox* y_;
    QSpinBox* resolution_;
    QSpinBox* level_count_;
    QFormLayout* held_form_;
    QWidget* held_box_;
    SurfacePlotWidget* plot_;
    QLabel* status_;
    std::map<QString, QDoubleSpinBox*> held_fields_;
    std::map<QString, double> held_values_;  // typed values; others follow the project
    Surface surface_;
    QuietResult scratch_;
    Subscription subscription_;
    Project* subscribed_ = nullptr;
    QTimer pending_;
    QTimer watch_;
    QElapsedTimer last_change_;  // the last change the watch found
    std::uint64_t revision_ = 0;
    int computations_ = 0;
    bool filling_ = false;
};

// "&Kennfeld": opens the window or brings it to the front; null without a
// frame.
SurfaceWindow* open_surface_window();
