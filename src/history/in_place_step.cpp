#include "history/in_place_step.h"

#include <cstring>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool same_points(const std::vector<MBPoint*>& a, const std::vector<MBPoint*>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->x != b[i]->x || a[i]->y != b[i]->y) {
            return false;
        }
    }
    return true;
}

// Walks the live project and the state side by side: the same variables
// with the same attributes and as many points each, or nothing is found.
// Notes what differs in the fields a step in place may change, and gives
// the state the live values of those fields, so that whatever else differs
// shows in the bytes.
bool collect(const Project* live, Project* state, InPlaceStep* step) {
    const std::vector<Variable*> vars = objlist_vector<Variable>(live->variables);
    const std::vector<Variable*> state_vars = objlist_vector<Variable>(state->variables);
    if (vars.size() != state_vars.size()) {
        return false;
    }
    for (std::size_t i = 0; i < vars.size(); ++i) {
        Variable* v = vars[i];
        Variable* s = state_vars[i];
        if (v->value_index != s->value_index) {
            step->values.push_back({v, s->value_index});
            s->value_index = v->value_index;
        }
        const std::vector<Member*> members = objlist_vector<Member>(v->members);
        const std::vector<Member*> state_members = objlist_vector<Member>(s->members);
        if (members.size() != state_members.size()) {
            return false;
        }
        for (std::size_t j = 0; j < members.size(); ++j) {
            Member* m = members[j];
            Member* t = state_members[j];
            if (std::memcmp(m->name, t->name, sizeof m->name) != 0) {
                if (effective_locks(m) & MEMBER_LOCK_NAME) {
                    return false;
                }
                step->names.push_back({m, std::vector<char>(t->name, t->name + sizeof t->name)});
                std::memcpy(t->name, m->name, sizeof t->name);
            }
            if (m->grade != t->grade) {
                step->grades.push_back({m, t->grade});
                t->grade = m->grade;
            }
            const std::vector<MBPoint*> points = objlist_vector<MBPoint>(m->points);
            const std::vector<MBPoint*> state_points = objlist_vector<MBPoint>(t->points);
            if (points.size() != state_points.size()) {
                return false;
            }
            if (same_points(points, state_points)) {
                continue;
            }
            if (effective_locks(m) & MEMBER_LOCK_POINTS) {
                return false;
            }
            InPlaceStep::Points change{m, {}};
            for (std::size_t k = 0; k < points.size(); ++k) {
                change.points.push_back(*state_points[k]);
                *state_points[k] = *points[k];
            }
            step->points.push_back(std::move(change));
        }
    }
    return true;
}

// Copies the fields of `step` into the records; false, with nothing
// changed, when an attribute no longer has as many points as the step.
bool copy_in(const InPlaceStep& step) {
    for (const InPlaceStep::Points& p : step.points) {
        if (static_cast<std::size_t>(objlist_count(p.member->points)) != p.points.size()) {
            return false;
        }
    }
    for (const InPlaceStep::Name& n : step.names) {
        if (n.name.size() != sizeof n.member->name) {
            return false;
        }
    }
    for (const InPlaceStep::Points& p : step.points) {
        std::size_t k = 0;
        for (MBPoint* point : objlist_items<MBPoint>(p.member->points)) {
            *point = p.points[k++];
        }
    }
    for (const InPlaceStep::Name& n : step.names) {
        std::memcpy(n.member->name, n.name.data(), sizeof n.member->name);
    }
    for (const InPlaceStep::Value& v : step.values) {
        v.variable->value_index = v.value_index;
    }
    for (const InPlaceStep::Grade& g : step.grades) {
        g.member->grade = g.grade;
    }
    return true;
}

// What the records the step touches hold now.
InPlaceStep current_fields(const InPlaceStep& step) {
    InPlaceStep now;
    for (const InPlaceStep::Points& p : step.points) {
        InPlaceStep::Points held{p.member, {}};
        for (const MBPoint* point : objlist_items<MBPoint>(p.member->points)) {
            held.points.push_back(*point);
        }
        now.points.push_back(std::move(held));
    }
    for (const InPlaceStep::Name& n : step.names) {
        now.names.push_back(
            {n.member, std::vector<char>(n.member->name, n.member->name + sizeof n.member->name)});
    }
    for (const InPlaceStep::Value& v : step.values) {
        now.values.push_back({v.variable, v.variable->value_index});
    }
    for (const InPlaceStep::Grade& g : step.grades) {
        now.grades.push_back({g.member, g.member->grade});
    }
    return now;
}

}  // namespace

bool in_place_step_find(const Project* project, const Bytes& state, InPlaceStep* step) {
    if (!project || !project->info || !step) {
        return false;
    }
    *step = InPlaceStep{};
    Project* target = project_create();
    if (!target) {
        return false;
    }
    bool ok = project_read_bytes(target, state.data(), state.size()) != 0 && target->info;
    if (ok) {
        // The name and folder belong to the file, not to the state.
        std::memcpy(target->info->name, project->info->name, sizeof target->info->name);
        std::memcpy(target->info->directory, project->info->directory,
                    sizeof target->info->directory);
        ok = project_write_bytes(target, &step->bytes) != 0;
    }
    ok = ok && collect(project, target, step);
    if (ok) {
        Bytes rest;
        Bytes live;
        ok = project_write_bytes(target, &rest) != 0 && project_write_bytes(project, &live) != 0 &&
             rest == live;
    }
    project_free(target);
    return ok;
}

bool in_place_step_apply(Project* project, const InPlaceStep& step) {
    if (!project) {
        return false;
    }
    const InPlaceStep before = current_fields(step);
    if (!copy_in(step)) {
        return false;
    }
    Bytes now;
    if (project_write_bytes(project, &now) != 0 && now == step.bytes) {
        return true;
    }
    copy_in(before);
    return false;
}
