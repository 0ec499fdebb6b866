#pragma once
// The records of a project replaced by those of another of its states (an
// undo or a redo): for each variable the project had, the variable of the
// same name it has now. The windows that outlive the exchange (the tools)
// look their variables up here; the old records are gone and must not be
// read, only compared.

#include <utility>
#include <vector>

struct Variable;

struct RecordRebind {
    // The old record, and the new one of its name or null.
    std::vector<std::pair<const Variable*, Variable*>> variables;

    Variable* variable(const Variable* old) const {
        for (const auto& [before, now] : variables) {
            if (before == old) {
                return now;
            }
        }
        return nullptr;
    }
};
