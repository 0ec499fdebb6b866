#include "ruleeditors/activity_feed.h"

#include <algorithm>

#include "model/project.h"
#include "ruleeditors/rule_set_view.h"
#include "shell/settings.h"
#include "widgets/quiet_feed.h"

ActivityFeed& ActivityFeed::instance() {
    static ActivityFeed* feed = new ActivityFeed();
    return *feed;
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

std::uint64_t ActivityFeed::evaluations() const {
    return QuietFeed::instance().evaluations();
}

const QuietResult* ActivityFeed::current(const Project* project) {
    if (!shown(project)) {
        return nullptr;
    }
    const QuietResult& result = QuietFeed::instance().evaluation(project);
    return result.ok() ? &result : nullptr;
}

void ActivityFeed::attach(RuleSetView* view) {
    views_.push_back({view, false});
    if (!listener_) {
        listener_ = QuietFeed::instance().listen(
            [this]() -> const Project* {
                for (const Entry& e : views_) {
                    if (e.view->project()) {
                        return e.view->project();
                    }
                }
                return nullptr;
            },
            [this] { tell_views(); });
    }
}

void ActivityFeed::detach(RuleSetView* view) {
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [view](const Entry& e) { return e.view == view; }),
                 views_.end());
    if (views_.empty() && listener_) {
        QuietFeed::instance().forget(listener_);
        listener_ = 0;
    }
}

void ActivityFeed::tell_views() {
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
