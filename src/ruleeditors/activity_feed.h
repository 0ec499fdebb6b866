#pragma once
// The firing grades the rule views show, shared by all of them and by the
// window "Regelaktivität": the one quiet evaluation per change of the
// project at its present inputs (widgets/quiet_feed.h). A view asks it once
// per paint and looks each cell's grade up in it, so the project is
// evaluated once per change however many cells and views there are; only
// views that are shown are told to repaint. Nothing in the model changes.
//
// Whether the views mark the grades ("Aktivität zeigen" in "&Simulator"):
// until the user chooses, while a simulation runs on the project; the
// user's choice (always or never) holds from then on, in later sessions too.

#include <QObject>
#include <cstdint>
#include <vector>

#include "engine/quiet_eval.h"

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
    // How many evaluations the shared evaluation has made (for the rule
    // views and every other window it serves).
    std::uint64_t evaluations() const;

    // The views told of changes (RuleSetView::activity_changed, which may
    // not attach or detach views).
    void attach(RuleSetView* view);
    void detach(RuleSetView* view);

  private:
    ActivityFeed() = default;
    void tell_views();

    struct Entry {
        RuleSetView* view;
        bool marked;  // its last repaint showed the grades
    };
    std::vector<Entry> views_;
    // Heard from the shared evaluation while views are attached.
    std::uint64_t listener_ = 0;
};
