#include "exchange/c_source_vectors.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/simulator.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/scoped_platform.h"

namespace {

// The values an input takes first: the grid value of every attribute's
// points and of their neighbours, the bounds and the middle.
std::vector<std::uint16_t> corner_indices(const Variable* v) {
    std::set<std::uint16_t> at;
    const int last = v->resolution - 1;
    at.insert(0);
    at.insert(static_cast<std::uint16_t>(last));
    at.insert(static_cast<std::uint16_t>(last / 2));
    for (const Member* m : objlist_items<Member>(v->members)) {
        for (const MBPoint* p : objlist_items<MBPoint>(m->points)) {
            for (int x = p->x - 1; x <= p->x + 1; ++x) {
                if (x >= 0 && x <= last) {
                    at.insert(static_cast<std::uint16_t>(x));
                }
            }
        }
    }
    return {at.begin(), at.end()};
}

bool csv_name(const char* name) {
    for (const char* c = name; *c; ++c) {
        if (*c == ',' || *c == '"' || *c == '\n' || *c == '\r') {
            return false;
        }
    }
    return true;
}

// A fixed sequence, the same on every machine.
std::uint64_t next(std::uint64_t* state) {
    *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
    return *state >> 33;
}

}  // namespace

bool c_source_vectors(Project* project, int rows, std::string* csv, std::string* error) {
    std::vector<Variable*> inputs;
    std::vector<Variable*> outputs;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_INPUT) {
            inputs.push_back(v);
        } else if (v->kind == VAR_OUTPUT) {
            outputs.push_back(v);
        }
        if ((v->kind == VAR_INPUT || v->kind == VAR_OUTPUT) && !csv_name(v->name)) {
            *error = std::string("the name \"") + v->name + "\" cannot head a CSV column";
            return false;
        }
    }
    std::vector<std::vector<std::uint16_t>> corners;
    std::size_t corner_rows = 0;
    for (const Variable* v : inputs) {
        corners.push_back(corner_indices(v));
        corner_rows = std::max(corner_rows, corners.back().size());
    }
    std::string text;
    const char* separator = "";
    for (const Variable* v : inputs) {
        text.append(separator).append(v->name);
        separator = ",";
    }
    for (const Variable* v : outputs) {
        text.append(separator).append(v->name);
        separator = ",";
    }
    text += '\n';
    QuietPlatform quiet;
    std::uint64_t seed = 0x0F1E2D3C4B5A6978ULL;
    char number[32];
    for (int r = 0; r < rows; ++r) {
        separator = "";
        for (std::size_t j = 0; j < inputs.size(); ++j) {
            Variable* v = inputs[j];
            double value = 0.0;
            if (static_cast<std::size_t>(r) < corner_rows) {
                // Each input walks its corners, offset so that the inputs'
                // corners meet in different pairs.
                const std::vector<std::uint16_t>& c = corners[j];
                value =
                    v->lower_bound + c[(static_cast<std::size_t>(r) + 3 * j) % c.size()] * v->step;
            } else {
                const std::uint64_t x = next(&seed) % v->resolution;
                const bool between = next(&seed) % 4 == 0 && x + 1 < v->resolution;
                value = v->lower_bound + (static_cast<double>(x) + (between ? 0.5 : 0.0)) * v->step;
            }
            std::snprintf(number, sizeof number, "%.17g", value);
            // "%.17g" reads back as this very double.
            variable_value_to_index(v, value);
            text.append(separator).append(number);
            separator = ",";
        }
        if (!simulation_step(project)) {
            *error = "the simulation step failed at row " + std::to_string(r + 1);
            return false;
        }
        for (const Variable* v : outputs) {
            text.append(separator).append(std::to_string(v->value_index));
            separator = ",";
        }
        text += '\n';
    }
    *csv = std::move(text);
    return true;
}
