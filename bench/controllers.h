#pragma once
// The controllers the engine benchmarks step, built with the tests' project
// builder; shared with the generator of their C controllers.
//
//   mamdani49  two inputs on [0, 100] with 7 evenly spaced triangles each,
//              the full 7 x 7 matrix of AND rules, one output with 7
//              triangles, centre of gravity
//   sugeno49   the same with singletons as output (curve type 1)
//   large      four inputs with 7 triangles each, all 2401 AND rules

#include <string>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"

namespace bench {

constexpr int kTerms = 7;
// Grid index of the centre of term k on a grid of `resolution` points.
inline int centre(int k, int resolution) {
    return (k * (resolution - 1) + 3) / 6;
}

// A triangle at term k, with shoulders at the ends of the axis.
inline void add_triangle(Variable* v, int k, const char* name, bool singleton) {
    const int r = v->resolution;
    const int a = k == 0 ? 0 : centre(k - 1, r);
    const int b = centre(k, r);
    const int c = k == kTerms - 1 ? r - 1 : centre(k + 1, r);
    if (singleton) {
        builder::member(v, name, {{b, 255}});
    } else if (k == 0) {
        builder::member(v, name, {{0, 255}, {c, 0}, {r - 1, 0}});
    } else if (k == kTerms - 1) {
        builder::member(v, name, {{0, 0}, {a, 0}, {r - 1, 255}});
    } else {
        builder::member(v, name, {{0, 0}, {a, 0}, {b, 255}, {c, 0}, {r - 1, 0}});
    }
}

inline std::string term(int k) {
    return "t" + std::to_string(k);
}

// The conclusion of the rule over the terms of the inputs.
inline int conclusion(const std::vector<int>& terms) {
    int sum = 0;
    for (int t : terms) {
        sum += t;
    }
    return (sum + static_cast<int>(terms.size()) / 2) / static_cast<int>(terms.size());
}

struct Controller {
    Project* project = nullptr;
    std::vector<Variable*> inputs;
    Variable* output = nullptr;

    Controller(int n_inputs, int resolution, bool singletons) {
        project = project_create();
        for (int i = 0; i < n_inputs; ++i) {
            const std::string name = "in" + std::to_string(i);
            Variable* v = builder::variable(project, name.c_str(), VAR_INPUT,
                                            static_cast<std::uint16_t>(resolution));
            for (int k = 0; k < kTerms; ++k) {
                add_triangle(v, k, term(k).c_str(), false);
            }
            inputs.push_back(v);
        }
        output =
            builder::variable(project, "out", VAR_OUTPUT, static_cast<std::uint16_t>(resolution));
        output->curve_type = singletons ? CURVE_SINGLETON : CURVE_FUNCTION;
        for (int k = 0; k < kTerms; ++k) {
            add_triangle(output, k, term(k).c_str(), singletons);
        }
        RuleSet* r = builder::rule_set(project, "rules");
        for (Variable* v : inputs) {
            connect_input(v, r);
        }
        connect_output(r, output);

        std::vector<int> terms(static_cast<std::size_t>(n_inputs), 0);
        while (true) {
            FuzzyOp* op = builder::op(r, OP_AND);
            for (int i = 0; i < n_inputs; ++i) {
                node_link(op,
                          ruleset_member_node(r, member_find(inputs[i], term(terms[i]).c_str())));
            }
            node_link(ruleset_member_node(r, member_find(output, term(conclusion(terms)).c_str())),
                      op);
            int i = 0;
            while (i < n_inputs && ++terms[i] == kTerms) {
                terms[i++] = 0;
            }
            if (i == n_inputs) {
                break;
            }
        }
    }
    ~Controller() { project_free(project); }
};

}  // namespace bench
