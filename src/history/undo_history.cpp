#include "history/undo_history.h"

#include <utility>

namespace {
const std::string kNoLabel;
}

UndoHistory::UndoHistory(std::size_t limit) : limit_(limit == 0 ? 1 : limit) {}

void UndoHistory::reset(Bytes state, bool saved) {
    states_.clear();
    states_.push_back({std::string(), std::move(state)});
    current_ = 0;
    saved_ = saved ? 0 : kNone;
}

void UndoHistory::clear() {
    states_.clear();
    current_ = 0;
    saved_ = kNone;
}

void UndoHistory::push(std::string label, Bytes state) {
    if (states_.empty()) {
        reset(std::move(state), false);
        return;
    }
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, states_.end());
    if (saved_ != kNone && saved_ > current_) {
        saved_ = kNone;
    }
    states_.push_back({std::move(label), std::move(state)});
    current_ = states_.size() - 1;
    trim();
}

void UndoHistory::mark_saved(Bytes state) {
    if (states_.empty()) {
        reset(std::move(state), true);
        return;
    }
    states_[current_].bytes = std::move(state);
    saved_ = current_;
}

const std::string& UndoHistory::undo_label() const {
    return can_undo() ? states_[current_].label : kNoLabel;
}

const std::string& UndoHistory::redo_label() const {
    return can_redo() ? states_[current_ + 1].label : kNoLabel;
}

const UndoHistory::Bytes* UndoHistory::undo() {
    if (!can_undo()) {
        return nullptr;
    }
    --current_;
    return &states_[current_].bytes;
}

const UndoHistory::Bytes* UndoHistory::redo() {
    if (!can_redo()) {
        return nullptr;
    }
    ++current_;
    return &states_[current_].bytes;
}

const UndoHistory::Bytes* UndoHistory::current() const {
    return states_.empty() ? nullptr : &states_[current_].bytes;
}

const UndoHistory::Bytes* UndoHistory::before() const {
    return can_undo() ? &states_[current_ - 1].bytes : nullptr;
}

const UndoHistory::Bytes* UndoHistory::after() const {
    return can_redo() ? &states_[current_ + 1].bytes : nullptr;
}

void UndoHistory::set_limit(std::size_t limit) {
    limit_ = limit == 0 ? 1 : limit;
    trim();
}

std::size_t UndoHistory::memory() const {
    std::size_t total = 0;
    for (const State& s : states_) {
        total += s.bytes.capacity() + s.label.capacity();
    }
    return total;
}

// The oldest states go while more steps are kept than allowed; the current
// one always stays.
void UndoHistory::trim() {
    while (steps() > limit_ && current_ > 0) {
        states_.pop_front();
        --current_;
        if (saved_ != kNone) {
            saved_ = saved_ == 0 ? kNone : saved_ - 1;
        }
    }
}
