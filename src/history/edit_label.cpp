#include "history/edit_label.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

namespace {

bool same_text(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

enum Kind { kInfo, kDefuzzification, kDataSource, kPlace, kKinds };

const char* const kLabels[kKinds] = {"Projekt bearbeiten", "Defuzzifizierung ändern",
                                     "Datenquelle ändern", "Symbol verschieben"};

bool differs(Kind kind, const Variable& x, const Variable& y) {
    switch (kind) {
        case kDefuzzification:
            return x.defuzzify_method != y.defuzzify_method;
        case kDataSource:
            return x.data_source != y.data_source || !same_text(x.dll_name, y.dll_name) ||
                   !same_text(x.channel_name, y.channel_name) || x.channel_id != y.channel_id;
        case kPlace:
            return x.net_x != y.net_x || x.net_y != y.net_y;
        default:
            return false;
    }
}

void take_over(Kind kind, Variable& x, const Variable& y) {
    switch (kind) {
        case kDefuzzification:
            x.defuzzify_method = y.defuzzify_method;
            break;
        case kDataSource:
            x.data_source = y.data_source;
            std::memcpy(x.dll_name, y.dll_name, sizeof x.dll_name);
            std::memcpy(x.channel_name, y.channel_name, sizeof x.channel_name);
            x.channel_id = y.channel_id;
            break;
        case kPlace:
            x.net_x = y.net_x;
            x.net_y = y.net_y;
            break;
        default:
            break;
    }
}

}  // namespace

std::string edit_label_between(Project* before, const Project* after) {
    if (!before || !after || !before->info || !after->info) {
        return {};
    }
    ProjectInfo& a = *before->info;
    const ProjectInfo& b = *after->info;
    const std::vector<Variable*> old_vars = objlist_vector<Variable>(before->variables);
    const std::vector<Variable*> new_vars = objlist_vector<Variable>(after->variables);
    const std::vector<RuleSet*> old_sets = objlist_vector<RuleSet>(before->rule_sets);
    const std::vector<RuleSet*> new_sets = objlist_vector<RuleSet>(after->rule_sets);
    // Other records are another kind of edit, one that announces itself.
    if (old_vars.size() != new_vars.size() || old_sets.size() != new_sets.size()) {
        return {};
    }
    bool found[kKinds] = {};
    found[kInfo] = !same_text(a.description, b.description) || !same_text(a.author, b.author) ||
                   !same_text(a.department, b.department);
    for (int k = kDefuzzification; k < kKinds; ++k) {
        for (std::size_t i = 0; i < old_vars.size(); ++i) {
            found[k] = found[k] || differs(static_cast<Kind>(k), *old_vars[i], *new_vars[i]);
        }
    }
    for (std::size_t i = 0; i < old_sets.size(); ++i) {
        found[kPlace] = found[kPlace] || old_sets[i]->net_x != new_sets[i]->net_x ||
                        old_sets[i]->net_y != new_sets[i]->net_y;
    }
    int kind = -1;
    for (int k = 0; k < kKinds; ++k) {
        if (found[k]) {
            if (kind >= 0) {
                return {};
            }
            kind = k;
        }
    }
    if (kind < 0) {
        return {};
    }
    if (kind == kInfo) {
        std::memcpy(a.description, b.description, sizeof a.description);
        std::memcpy(a.author, b.author, sizeof a.author);
        std::memcpy(a.department, b.department, sizeof a.department);
    }
    for (std::size_t i = 0; i < old_vars.size(); ++i) {
        take_over(static_cast<Kind>(kind), *old_vars[i], *new_vars[i]);
    }
    if (kind == kPlace) {
        for (std::size_t i = 0; i < old_sets.size(); ++i) {
            old_sets[i]->net_x = new_sets[i]->net_x;
            old_sets[i]->net_y = new_sets[i]->net_y;
        }
    }
    std::vector<std::uint8_t> x;
    std::vector<std::uint8_t> y;
    if (!project_write_bytes(before, &x) || !project_write_bytes(after, &y) || x != y) {
        return {};
    }
    return kLabels[kind];
}
