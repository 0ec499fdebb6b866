#pragma once
// The side a variable takes in an exchange format that knows only inputs and
// outputs (FCL, .fis), and the first reason it cannot be written there. Each
// exporter words the reason its own way.

#include <cstdint>

struct Variable;

enum class ExportSideFault {
    none,
    intermediate,     // read by one rule set and written by another
    singleton_input,  // an input with singleton attributes
    bad_range,        // resolution out of range or lower bound not below upper
    unusable_grid,    // the grid has no finite width and step
};

struct ExportSide {
    bool output;  // written by a rule set, or unconnected with output settings
    ExportSideFault fault;
};

// Variables written by rule sets are outputs, variables read are inputs; an
// unconnected variable keeps the side its settings belong to (singletons or
// a method other than the centre of gravity make it an output). The faults
// are checked in the order of ExportSideFault; `max_grade` is
// grade_levels - 1.
ExportSide export_side(const Variable& v, std::uint16_t max_grade);
