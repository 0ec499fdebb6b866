#pragma once
// The firing grades the rule views show, shared by all of them: one quiet
// evaluation of the project at its present inputs (surface/rule_activity.h)
// for every view, made when the first of them paints after something
// changed (a notification of the project's hub, among them each step of a
// run; another value of an input; the model's revision) and kept until the
// next change. A view asks it once per paint and looks each cell's grade up
// in it, so the project is evaluated once per change however many cells and
// views there are; only views that are shown are told to repaint. Nothing
// in the model changes.
//
// Whether the views mark the grades ("Aktivität zeigen" in "&Simulator"):
// until the user chooses, while a simulation runs on the project; the
// user's choice (always or never) holds from then on, in later sessions too.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "engine/quiet_eval.h"
#include "model/change_hub.h"

class RuleSetView;
struct Project;

class ActivityFeed : public QObject {
    Q_OBJECT
  public:
    static ActivityFeed& instance();

    enum class Choice { WhileRunning, Always, Never };
    // Kept in the settings (shell/settings.h, "ORB/ShowActivity"), so the
    // user's choice holds across sessions.
    Choice choice() const;
    // Every view that is shown is told.
    void set_choice(Choice choice);
    bool shown(const Project* project) const;
    // The menu item: from what is shown now on the project to the other.
    void toggle(const Project* project);

    // The evaluation at the project's present inputs, made anew when
    // anything changed since the last one; null when the grades are not
    // shown or the evaluation did not run to its end.
    const QuietResult* current(const Project* project);
    // How many evaluations current() has made.
    std::uint64_t evaluations() const { return evaluations_; }

    // The views told of changes (RuleSetView::activity_changed, which may
    // not attach or detach views).
    void attach(RuleSetView* view);
    void detach(RuleSetView* view);

  private:
    ActivityFeed();
    // Listens to the hub of the views' project.
    void follow();
    // Something changed: the views hear of it with the next turn of the
    // event loop, once however many changes came.
    void changed();
    void tell_views();
    void watch();

    struct Key {
        const Project* project = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::int16_t running = 0;
        std::vector<std::uint16_t> inputs;
        bool operator==(const Key&) const = default;
    };
    Key key_of(const Project* project) const;

    struct Entry {
        RuleSetView* view;
        bool marked;  // its last repaint showed the grades
    };
    std::vector<Entry> views_;
    Subscription subscription_;
    const Project* followed_ = nullptr;
    QTimer pending_;
    QTimer watch_;
    std::uint64_t generation_ = 0;
    Key watched_;
    Key evaluated_;
    bool have_result_ = false;
    QuietResult result_;
    std::uint64_t evaluations_ = 0;
};
