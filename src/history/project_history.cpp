#include "history/project_history.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "history/edit_label.h"
#include "history/in_place_step.h"
#include "model/project.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

const char* const kGeneralEditLabel = "Änderung";

namespace {

// How strongly a notification names a step of several: a deletion is what
// the user did, the changes of its cascade follow from it; among equals
// the last one names the step.
struct Label {
    const char* text;
    int rank;
};

Label label_of(const Change& change) {
    return std::visit(
        [](const auto& c) -> Label {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, change::VariableCreated>) {
                return {"Variable anlegen", 2};
            } else if constexpr (std::is_same_v<T, change::VariableChanging> ||
                                 std::is_same_v<T, change::VariableChanged>) {
                return {"Verbindung ändern", 1};
            } else if constexpr (std::is_same_v<T, change::VariableRenamed>) {
                return {"Variable bearbeiten", 1};
            } else if constexpr (std::is_same_v<T, change::VariableDeleting> ||
                                 std::is_same_v<T, change::VariableDeleted>) {
                return {"Variable löschen", 3};
            } else if constexpr (std::is_same_v<T, change::AttributeAdded>) {
                return {"Attribut hinzufügen", 2};
            } else if constexpr (std::is_same_v<T, change::AttributeChanged>) {
                return {"Attribut bearbeiten", 1};
            } else if constexpr (std::is_same_v<T, change::AttributesReordered>) {
                return {"Attribute sortieren", 1};
            } else if constexpr (std::is_same_v<T, change::AttributeRemoving> ||
                                 std::is_same_v<T, change::AttributeRemoved>) {
                return {"Attribut löschen", 3};
            } else if constexpr (std::is_same_v<T, change::PointMoved>) {
                return {"Punkt verschieben", 1};
            } else if constexpr (std::is_same_v<T, change::PointInserted>) {
                return {"Punkt einfügen", 2};
            } else if constexpr (std::is_same_v<T, change::PointDeleted>) {
                return {"Punkt löschen", 3};
            } else if constexpr (std::is_same_v<T, change::RuleSetCreated>) {
                return {"Regelmenge anlegen", 2};
            } else if constexpr (std::is_same_v<T, change::RuleSetChanged>) {
                return {"Regelmenge bearbeiten", 1};
            } else if constexpr (std::is_same_v<T, change::RuleSetRenamed>) {
                return {"Regelmenge umbenennen", 1};
            } else if constexpr (std::is_same_v<T, change::RuleSetDeleted>) {
                return {"Regelmenge löschen", 3};
            } else if constexpr (std::is_same_v<T, change::RulesChanged>) {
                return {"Regeln ändern", 1};
            } else {
                return {"", 0};
            }
        },
        change);
}

}  // namespace

std::string change_label(const Change& change) {
    return label_of(change).text;
}

ProjectHistory::ProjectHistory(Project* project, std::size_t limit)
    : project_(project), history_(limit) {
    if (project_ && project_->hub) {
        subscription_ =
            project_->hub->subscribe(Audience::Listener, [this](const Change& c) { hear(c); });
    }
}

void ProjectHistory::hear(const Change& change) {
    if (restoring_) {
        return;
    }
    if (const auto* mark = std::get_if<change::Modified>(&change)) {
        if (mark->modified) {
            pending_ = true;
        }
        return;
    }
    const Label label = label_of(change);
    if (label.rank > 0 && label.rank >= label_rank_) {
        label_ = label.text;
        label_rank_ = label.rank;
    }
}

void ProjectHistory::restart() {
    ++generation_;
    pending_ = false;
    label_.clear();
    label_rank_ = 0;
    std::vector<std::uint8_t> bytes;
    if (!project_ || !project_->info || !project_write_bytes(project_, &bytes)) {
        history_.clear();
        return;
    }
    history_.reset(std::move(bytes), get_modified() == 0);
}

void ProjectHistory::commit() {
    if (!pending_) {
        // Notifications without a mark name nothing that was undone.
        label_.clear();
        label_rank_ = 0;
        return;
    }
    std::string label = std::move(label_);
    pending_ = false;
    label_.clear();
    label_rank_ = 0;
    std::vector<std::uint8_t> bytes;
    if (!project_ || !project_->info || !project_write_bytes(project_, &bytes)) {
        return;
    }
    // A mark that changed nothing the file holds (the same value typed
    // again) is no step.
    const UndoHistory::Bytes* now = history_.current();
    if (now && *now == bytes) {
        return;
    }
    if (label.empty() && now) {
        label = label_from_state(*now);
    }
    history_.push(label.empty() ? std::string(kGeneralEditLabel) : std::move(label),
                  std::move(bytes));
    ++generation_;
}

// An edit no notification named is named by what it changed against the
// state before it, read into a project of its own (edit_label.h).
std::string ProjectHistory::label_from_state(const UndoHistory::Bytes& before) const {
    Project* previous = project_create();
    if (!previous) {
        return {};
    }
    std::string label;
    if (project_read_bytes(previous, before.data(), before.size()) != 0) {
        label = edit_label_between(previous, project_);
    }
    project_free(previous);
    return label;
}

bool ProjectHistory::can_undo() const {
    return pending_ || history_.can_undo();
}

bool ProjectHistory::can_redo() const {
    return !pending_ && history_.can_redo();
}

std::string ProjectHistory::undo_label() const {
    if (pending_) {
        return label_.empty() ? std::string(kGeneralEditLabel) : label_;
    }
    return history_.undo_label();
}

std::string ProjectHistory::redo_label() const {
    return can_redo() ? history_.redo_label() : std::string();
}

bool ProjectHistory::undo() {
    commit();
    ++generation_;
    const UndoHistory::Bytes* bytes = history_.undo();
    if (!bytes) {
        return false;
    }
    if (!restore(*bytes)) {
        // A failed read left the project empty: back to the state it had.
        if (const UndoHistory::Bytes* back = history_.redo()) {
            restore(*back);
        }
        return false;
    }
    return true;
}

bool ProjectHistory::redo() {
    commit();
    ++generation_;
    const UndoHistory::Bytes* bytes = history_.redo();
    if (!bytes) {
        return false;
    }
    if (!restore(*bytes)) {
        if (const UndoHistory::Bytes* back = history_.undo()) {
            restore(*back);
        }
        return false;
    }
    return true;
}

void ProjectHistory::saved() {
    commit();
    ++generation_;
    std::vector<std::uint8_t> bytes;
    if (project_ && project_->info && project_write_bytes(project_, &bytes)) {
        history_.mark_saved(std::move(bytes));
    }
}

bool ProjectHistory::restore(const UndoHistory::Bytes& bytes) {
    if (!project_ || !project_->info) {
        return false;
    }
    // The name and folder the file has now, not those of the state.
    const ProjectInfo file = *project_->info;
    restoring_ = true;
    const bool ok = project_read_bytes(project_, bytes.data(), bytes.size()) != 0;
    if (ok) {
        std::memcpy(project_->info->name, file.name, sizeof file.name);
        std::memcpy(project_->info->directory, file.directory, sizeof file.directory);
        mark_restored();
    }
    restoring_ = false;
    return ok;
}

void ProjectHistory::mark_restored() {
    project_touch(project_);
    if (history_.at_saved()) {
        clear_modified();
    } else {
        set_modified();
    }
}

// With marks waiting, undo takes back what they changed: the current state
// is the one to go back to, and there is nothing to redo.
const UndoHistory::Bytes* ProjectHistory::in_place_target(bool back) const {
    if (pending_) {
        return back ? history_.current() : nullptr;
    }
    return back ? history_.before() : history_.after();
}

bool ProjectHistory::can_step_in_place(bool back) const {
    if (!project_ || !project_->info) {
        return false;
    }
    // The menu asks at every change of the windows: the answers are kept
    // while neither the history nor the project moves.
    InPlaceAnswer& a = in_place_;
    if (!a.known || a.generation != generation_ || a.revision != project_revision(project_) ||
        a.pending != pending_) {
        InPlaceStep step;
        const UndoHistory::Bytes* before = in_place_target(true);
        const UndoHistory::Bytes* after = in_place_target(false);
        a.undo = before && in_place_step_find(project_, *before, &step);
        a.redo = after && in_place_step_find(project_, *after, &step);
        // Reading the states raised the common epoch: the answers hold from
        // here.
        a.known = true;
        a.generation = generation_;
        a.revision = project_revision(project_);
        a.pending = pending_;
    }
    return back ? a.undo : a.redo;
}

bool ProjectHistory::can_undo_in_place() const {
    return can_step_in_place(true);
}

bool ProjectHistory::can_redo_in_place() const {
    return can_step_in_place(false);
}

bool ProjectHistory::step_in_place(bool back, std::vector<Member*>* changed) {
    commit();
    const UndoHistory::Bytes* target = in_place_target(back);
    InPlaceStep step;
    if (!target || !in_place_step_find(project_, *target, &step)) {
        return false;
    }
    restoring_ = true;
    const bool ok = in_place_step_apply(project_, step);
    if (ok) {
        ++generation_;
        if (back) {
            history_.undo();
        } else {
            history_.redo();
        }
        // As after a drag: the run computes with the points at its next
        // step, the views redraw them.
        project_touch();
        for (const InPlaceStep::Points& p : step.points) {
            auto* first = static_cast<MBPoint*>(objlist_first(p.member->points));
            announce(project_, change::PointMoved{p.member->variable, p.member, first});
            if (changed) {
                changed->push_back(p.member);
            }
        }
        // As after the attribute's dialog.
        for (const InPlaceStep::Name& n : step.names) {
            announce(project_, change::AttributeChanged{n.member->variable, n.member});
            if (changed &&
                std::find(changed->begin(), changed->end(), n.member) == changed->end()) {
                changed->push_back(n.member);
            }
        }
        mark_restored();
    }
    restoring_ = false;
    return ok;
}

bool ProjectHistory::undo_in_place(std::vector<Member*>* changed) {
    return step_in_place(true, changed);
}

bool ProjectHistory::redo_in_place(std::vector<Member*>* changed) {
    return step_in_place(false, changed);
}
