#include "widgets/quiet_feed.h"

#include <algorithm>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/variable.h"
#include "surface/rule_activity.h"

namespace {

// How often the listeners' project is looked at for what no notification
// tells: an input's value set directly, the revision.
constexpr int kWatchMs = 40;

}  // namespace

QuietFeed& QuietFeed::instance() {
    static QuietFeed* feed = new QuietFeed();
    return *feed;
}

QuietFeed::QuietFeed() {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { tell(); });
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { watch(); });
}

QuietFeed::Key QuietFeed::key_of(const Project* project) const {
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

const QuietResult& QuietFeed::evaluation(const Project* project) {
    follow();
    Key key = key_of(project);
    if (!have_result_ || !(key == evaluated_)) {
        if (project) {
            evaluate_quietly_at(*project, present_indices(*project), &result_);
        } else {
            result_ = QuietResult();
        }
        ++evaluations_;
        evaluated_ = std::move(key);
        have_result_ = true;
    }
    return result_;
}

QuietFeed::Id QuietFeed::listen(std::function<const Project*()> project,
                                std::function<void()> changed) {
    const Id id = next_id_++;
    listeners_.push_back({id, std::move(project), std::move(changed)});
    if (!watch_.isActive()) {
        watch_.start();
    }
    return id;
}

void QuietFeed::forget(Id id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const Listener& l) { return l.id == id; }),
                     listeners_.end());
    if (listeners_.empty()) {
        watch_.stop();
        pending_.stop();
        subscription_.reset();
        followed_ = nullptr;
        // A later project may stand where this one stood.
        have_result_ = false;
    }
}

void QuietFeed::follow() {
    const Project* project = nullptr;
    for (const Listener& l : listeners_) {
        if ((project = l.project())) {
            break;
        }
    }
    if (project == followed_ && (subscription_ || !project)) {
        return;
    }
    subscription_.reset();
    followed_ = project;
    have_result_ = false;
    if (project && project->hub) {
        subscription_ =
            project->hub->subscribe(Audience::Listener, [this](const Change&) { changed(); });
    }
}

void QuietFeed::changed() {
    ++generation_;
    if (!pending_.isActive()) {
        pending_.start();
    }
}

void QuietFeed::watch() {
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

void QuietFeed::tell() {
    pending_.stop();
    // By id: a listener's window may close while another is told.
    std::vector<Id> ids;
    for (const Listener& l : listeners_) {
        ids.push_back(l.id);
    }
    for (const Id id : ids) {
        const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                     [id](const Listener& l) { return l.id == id; });
        if (it != listeners_.end() && it->changed) {
            const std::function<void()> changed = it->changed;
            changed();
        }
    }
}
