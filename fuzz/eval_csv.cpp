// Arbitrary bytes as the input table of `eval --csv`, on a small controller
// built once. Nothing may crash or leak; a table the reader accepts has one
// variable per column, each once, a finite value for every field that reads
// again to the same value, the value strtod reads, and every row steps.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/eval_csv.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/scoped_platform.h"
#include "support/project_builder.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "eval_csv: %s\n", what);
        std::abort();
    }
}

// Inputs "x" and "Luft Druck", the intermediate "m", the output "z".
Project* controller() {
    using namespace builder;
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* x = variable(p, "x", VAR_INPUT, 101, -10.0, 10.0);
    Variable* luft = variable(p, "Luft Druck", VAR_INPUT, 11);
    variable(p, "m", VAR_INTERMEDIATE, 11);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    Member* hoch = member(luft, "hoch", {{0, 0}, {10, 255}});
    Member* small = member(z, "small", {{0, 255}, {100, 0}});
    rule(rule_set(p, "R", {x, luft}, {z}), OP_AND, {lo, hoch}, small);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;  // installed for the whole run
    static Project* project = [] {
        Project* p = controller();
        simulator_init(p);
        return p;
    }();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EvalCsvTable table;
    std::string error;
    if (!eval_csv_parse(bytes, project, "t.csv", &table, &error)) {
        check(!error.empty(), "a refusal without a reason");
        return 0;
    }
    const std::size_t width = table.header.columns.size();
    check(table.header.names.size() == width, "names and columns differ");
    for (std::size_t i = 0; i < width; ++i) {
        check(table.header.columns[i]->kind == VAR_INPUT, "a column that is no input");
        for (std::size_t j = 0; j < i; ++j) {
            check(table.header.columns[i] != table.header.columns[j], "a column twice");
        }
    }
    check(table.fields.size() == table.values.size(), "fields and values differ");
    check(width == 0 ? table.fields.empty() : table.fields.size() % width == 0, "a ragged table");
    for (std::size_t k = 0; k < table.fields.size(); ++k) {
        double again = 0.0;
        check(std::isfinite(table.values[k]), "a value that is not finite");
        check(eval_parse_real(table.fields[k], &again) && again == table.values[k],
              "a field that reads otherwise");
        // Every form read is one of strtod's, to the same double.
        const std::string field(table.fields[k]);
        const double by_strtod = std::strtod(field.c_str(), nullptr);
        check(std::memcmp(&by_strtod, &table.values[k], sizeof by_strtod) == 0,
              "a value strtod reads otherwise");
    }
    for (std::size_t k = 0; width > 0 && k < table.fields.size(); k += width) {
        for (std::size_t i = 0; i < width; ++i) {
            variable_value_to_index(table.header.columns[i], table.values[k + i]);
            const Variable* v = table.header.columns[i];
            check(v->value_index < v->resolution, "an index off the grid");
        }
        check(simulation_step(project), "a step failed");
    }
    return 0;
}
