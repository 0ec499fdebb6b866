#pragma once
// The undo history of one project, recorded from the project's change hub:
// every edit marks the project modified, and the hub announces each mark
// (change::Modified{true}), so no kind of edit has to remember undo. The
// notifications before a mark name the edit ("Punkt verschieben"); a mark
// alone is named by what it changed against the state before it
// (edit_label.h: "Symbol verschieben"), else "Änderung".
//
// Marks are collected until commit() turns them into one step, the project
// as the writer's bytes after them: whatever belongs to one user action
// (a drag, a dialog that marks the project while it is up, a deletion with
// its cascade) is committed once, when the action is over. undo() and redo()
// commit first.
//
// Restoring reads the bytes of the state back into the same Project: its
// records are replaced (pointers to the old Variables, RuleSets and Members
// dangle; the caller closes their windows first), while the hub, the window
// of the rule net and the run flag stay. The file name and folder of the
// project stay as they are now (they belong to the file, not to an edit).
// The modified mark is cleared when the restored state is the saved one,
// set otherwise.
//
// While a run holds the records, a step is made in place or not at all
// (in_place_step.h): only a state that differs from the present one in
// what a run leaves editable (the points and names of its attributes) is
// reached, by copying those fields into the live records, announced as the
// editor announces a moved point and the attribute's dialog a new name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "history/undo_history.h"
#include "model/change_hub.h"

struct Member;
struct Project;

// The name of the edit a notification stands for, empty for those that
// name none (the run, Modified).
std::string change_label(const Change& change);

// The label of a mark that neither a notification nor edit_label.h names.
extern const char* const kGeneralEditLabel;

class ProjectHistory {
  public:
    // Listens on the project's hub; the history starts empty (restart()).
    explicit ProjectHistory(Project* project, std::size_t limit = 200);
    ProjectHistory(const ProjectHistory&) = delete;
    ProjectHistory& operator=(const ProjectHistory&) = delete;

    // A new history at the project's current state, which counts as saved
    // when the project is not marked modified. Empty without a project.
    void restart();

    // True when marks wait for commit().
    bool pending() const { return pending_; }
    // The waiting marks become one step (nothing when none wait or the
    // project cannot be written).
    void commit();

    bool can_undo() const;
    bool can_redo() const;
    // What undo() and redo() would take back or bring again.
    std::string undo_label() const;
    std::string redo_label() const;

    // Commits, then restores the previous (next) state. False when there
    // is none or it could not be read back.
    bool undo();
    bool redo();

    // Whether undo_in_place() (redo_in_place()) can make its step now.
    bool can_undo_in_place() const;
    bool can_redo_in_place() const;
    // Commits, then makes the previous (next) state in place, so that the
    // project writes that state's bytes exactly. False, with the project
    // and the history as they were, when there is none or it is not
    // reached in place. `changed`, when given, receives the attributes
    // whose points or names changed, each once.
    bool undo_in_place(std::vector<Member*>* changed = nullptr);
    bool redo_in_place(std::vector<Member*>* changed = nullptr);

    // The project was saved: its current state is the saved one.
    void saved();

    // True while undo() or redo() replace the records.
    bool restoring() const { return restoring_; }

    UndoHistory& history() { return history_; }
    const UndoHistory& history() const { return history_; }

  private:
    void hear(const Change& change);
    bool restore(const UndoHistory::Bytes& bytes);
    std::string label_from_state(const UndoHistory::Bytes& before) const;
    const UndoHistory::Bytes* in_place_target(bool back) const;
    bool can_step_in_place(bool back) const;
    bool step_in_place(bool back, std::vector<Member*>* changed);
    void mark_restored();

    Project* project_;
    UndoHistory history_;
    Subscription subscription_;
    bool pending_ = false;
    bool restoring_ = false;
    std::string label_;
    int label_rank_ = 0;
    // Raised whenever the states or the current one change: with the
    // project's revision it tells when an answer of can_*_in_place() holds.
    std::uint64_t generation_ = 0;
    struct InPlaceAnswer {
        bool known = false;
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        bool pending = false;
        bool undo = false;
        bool redo = false;
    };
    mutable InPlaceAnswer in_place_;
};
