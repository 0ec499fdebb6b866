#pragma once
// The states a project went through, as the writer's bytes, with what led
// from one to the next. One state is current; undo steps back to the state
// before it, redo forward again. A new step drops every state ahead of the
// current one. At most `limit` steps are kept: the oldest go first.
//
// One state may be marked as the saved one; it is forgotten when its step
// is dropped (nothing in the history is saved any more).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class UndoHistory {
  public:
    using Bytes = std::vector<std::uint8_t>;

    explicit UndoHistory(std::size_t limit = 200);

    // A new history that holds only `state`, marked as saved when `saved`.
    void reset(Bytes state, bool saved);
    // Empty: nothing current, nothing to undo.
    void clear();
    bool empty() const { return states_.empty(); }

    // `state` follows the current one by the edit `label`. Without a
    // current state it only becomes current.
    void push(std::string label, Bytes state);
    // Replaces the bytes of the current state (a save changed what the file
    // holds about itself) and marks it saved.
    void mark_saved(Bytes state);

    bool can_undo() const { return current_ > 0; }
    bool can_redo() const { return current_ + 1 < states_.size(); }
    // What undo and redo take back or bring again; empty when nothing.
    const std::string& undo_label() const;
    const std::string& redo_label() const;

    // Steps back or forward; the state to restore, null when nothing.
    const Bytes* undo();
    const Bytes* redo();
    const Bytes* current() const;
    // The states undo() and redo() would step to, without stepping; null
    // when nothing.
    const Bytes* before() const;
    const Bytes* after() const;

    // True when the current state is the saved one.
    bool at_saved() const { return !states_.empty() && saved_ == current_; }

    std::size_t limit() const { return limit_; }
    // Fewer steps drop the oldest at once; 0 is taken as 1.
    void set_limit(std::size_t limit);
    std::size_t steps() const { return states_.empty() ? 0 : states_.size() - 1; }
    // The bytes kept by all states together.
    std::size_t memory() const;

  private:
    struct State {
        std::string label;  // the edit that led here (empty for the first)
        Bytes bytes;
    };
    void trim();

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::deque<State> states_;
    std::size_t current_ = 0;
    std::size_t saved_ = kNone;
    std::size_t limit_;
};
