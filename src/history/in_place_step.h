#pragma once
// A step of the history that can be made in the live records while a run
// holds them: the state to go to differs from the project only in what a
// run leaves editable of the attributes it has already, their points (as
// many as now each, none whose points are locked) and their names (none
// whose name is locked), and in the values a run writes at every step
// anyway (the variables' values, the attributes' grades). Such a step copies those fields into the
// records the run holds; no record is replaced, so no pointer into the project dangles.

#include <cstdint>
#include <vector>

struct Member;
struct MBPoint;
struct Project;
struct Variable;

struct InPlaceStep {
    struct Points {
        Member* member;
        std::vector<MBPoint> points;
    };
    struct Name {
        Member* member;
        std::vector<char> name;  // the whole field
    };
    struct Value {
        Variable* variable;
        std::uint16_t value_index;
    };
    struct Grade {
        Member* member;
        std::uint16_t grade;
    };
    // The attributes whose points change, with their points in the state.
    std::vector<Points> points;
    // The attributes renamed, with their names in the state.
    std::vector<Name> names;
    std::vector<Value> values;
    std::vector<Grade> grades;
    // The state's bytes as the project writes them once the step is made
    // (the file name and folder of the project as they are now).
    std::vector<std::uint8_t> bytes;
};

// Fills `step` and returns true when `state` (the writer's bytes) is
// reached from `project` in place; false, and `step` meaningless, when it
// differs in anything else, cannot be read or the project not written.
bool in_place_step_find(const Project* project, const std::vector<std::uint8_t>& state,
                        InPlaceStep* step);

// Makes the step found for `project` and checks that the project now writes
// the state's bytes exactly. When it does not (the project changed since the
// step was found), every field the step touched is put back and the result
// is false: the project is as before.
bool in_place_step_apply(Project* project, const InPlaceStep& step);
