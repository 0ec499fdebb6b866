#include "ruleeditors/activity_feed.h"

#include <algorithm>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/variable.h"
#include "ruleeditors/rule_set_view.h"
#include "shell/settings.h"
#include "surface/rule_activity.h"

namespace {

// How often the views' project is looked at for what no notification
// tells: an input's value set directly, the revision.
constexpr int kWatchMs = 40;

}  // namespace

ActivityFeed& ActivityFeed::instance() {
    static ActivityFeed* feed = new ActivityFeed();
    return *feed;
}

ActivityFeed::ActivityFeed() {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { tell_views(); });
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { watch(); });
}

ActivityFeed::Choice ActivityFeed::choice() const {
    switch (show_activity) {
        case 0:
            return Choice::Never;
        case 1:
            return Choice::Always;
        default:
            return Choice::WhileRunning;
    }
}

void ActivityFeed::set_choice(Choice choice) {
    // The settings hold the choice, so the next session starts with it.
    show_activity = choice == Choice::Always ? 1 : choice == Choice::Never ? 0 : kShowActivityUnset;
    tell_views();
}

bool ActivityFeed::shown(const Project* project) const {
    switch (choice()) {
        case Choice::Always:
            return project != nullptr;
        case Choice::Never:
            return false;
        case Choice::WhileRunning:
            break;
    }
    return project && project->sim_running != 0;
}

void ActivityFeed::toggle(const Project* project) {
    set_choice(shown(project) ? Choice::Never : Choice::Always);
}

ActivityFeed::Key ActivityFeed::key_of(const Project* project) const {
    Key key;
    key.project = project;
    if (!project) {
        return key;
    }
    key.generation = generation_;
    key.revision = project_revision(project);
    key.running = project->sim_running;
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_INPUT) {
            key.inputs.push_back(v->value_index);
        }
    }
    return key;
}

const QuietResult* ActivityFeed::current(const Project* project) {
    if (!shown(project)) {
        return nullptr;
    }
    follow();
    Key key = key_of(project);
    if (!have_result_ || !(key == evaluated_)) {
        evaluate_quietly_at(*project, present_indices(*project), &result_);
        ++evaluations_;
        evaluated_ = std::move(key);
        have_result_ = true;
    }
    return result_.ok() ? &result_ : nullptr;
}

void ActivityFeed::attach(RuleSetView* view) {
    views_.push_back({view, false});
    if (!watch_.isActive()) {
        watch_.start();
    }
}

void ActivityFeed::detach(RuleSetView* view) {
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [view](const Entry& e) { return e.view == view; }),
                 views_.end());
    if (views_.empty()) {
        watch_.stop();
        subscription_.reset();
        followed_ = nullptr;
        // A later project may stand where this one stood.
        have_result_ = false;
    }
}

void ActivityFeed::follow() {
    const Project* project = nullptr;
    for (const Entry& e : views_) {
        if (e.view->project()) {
            project = e.view->project();
            break;
        }
    }
    if (project == followed_ && (subscription_ || !project)) {
        return;
    }
    subscription_.reset();
    followed_ = project;
    if (project && project->hub) {
        subscription_ =
            project->hub->subscribe(Audience::Listener, [this](const Change&) { changed(); });
    }
}

void ActivityFeed::changed() {
    ++generation_;
    if (!pending_.isActive()) {
        pending_.start();
    }
}

void ActivityFeed::watch() {
    follow();
    Key key = key_of(followed_);
    // The generation is what the hub told; the watch looks at the rest.
    key.generation = watched_.generation;
    if (!(key == watched_)) {
        watched_ = std::move(key);
        if (!pending_.isActive()) {
            pending_.start();
        }
    }
}

void ActivityFeed::tell_views() {
    pending_.stop();
    for (Entry& e : views_) {
        const bool show = shown(e.view->project());
        if (!show && !e.marked) {
            continue;
        }
        e.marked = show;
        if (e.view->isVisible()) {
            e.view->activity_changed();
        }
    }
}
