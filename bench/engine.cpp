// Speed of one simulation step on generated controllers, and of fuzzylite
// evaluating the same controllers.
//
//   mamdani49  two inputs on [0, 100] with 7 evenly spaced triangles each,
//              the full 7 x 7 matrix of AND rules, one output with 7
//              triangles, centre of gravity; at resolutions 256 and 4096
//   sugeno49   the same with singletons as output (curve type 1)
//   large      four inputs with 7 triangles each, all 2401 AND rules
//
// Each iteration runs one step at the next point of a grid of input points.
// "walk" is the same step with evaluate_order walking the node lists, the
// baseline the compiled plan is measured against. Every case runs several
// repetitions; at the end the ratios of the medians are printed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/simulator.h"
#include "model/project.h"
#include "support/project_builder.h"

#ifdef ORB_HAVE_FUZZYLITE
#include <fl/Headers.h>
#endif

namespace {

constexpr int kTerms = 7;
constexpr int kGrid = 17;  // input points per axis

// Grid index of the centre of term k on a grid of `resolution` points.
int centre(int k, int resolution) {
    return (k * (resolution - 1) + 3) / 6;
}

// A triangle at term k, with shoulders at the ends of the axis.
void add_triangle(Variable* v, int k, const char* name, bool singleton) {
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

std::string term(int k) {
    return "t" + std::to_string(k);
}

// The conclusion of the rule over the terms of the inputs.
int conclusion(const std::vector<int>& terms) {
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

// The input values of point p of the grid (the first inputs vary fastest).
double grid_value(long p, int input) {
    long q = p;
    for (int i = 0; i < input; ++i) {
        q /= kGrid;
    }
    return 100.0 * static_cast<double>(q % kGrid) / (kGrid - 1);
}

void run_orbweaver(benchmark::State& state, int n_inputs, bool singletons,
                   bool (*step)(Project*) = simulation_step) {
    simulator_init();
    Controller c(n_inputs, static_cast<int>(state.range(0)), singletons);
    long points = 1;
    for (int i = 0; i < n_inputs; ++i) {
        points *= kGrid;
    }
    long p = 0;
    double sum = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < n_inputs; ++i) {
            variable_value_to_index(c.inputs[static_cast<std::size_t>(i)], grid_value(p, i));
        }
        if (!step(c.project)) {
            state.SkipWithError("step failed");
            break;
        }
        sum += variable_index_to_value(c.output);
        p = (p + 1) % points;
    }
    benchmark::DoNotOptimize(sum);
    simulator_shutdown();
}

void BM_orbweaver_mamdani49(benchmark::State& state) {
    run_orbweaver(state, 2, false);
}
void BM_orbweaver_sugeno49(benchmark::State& state) {
    run_orbweaver(state, 2, true);
}
void BM_orbweaver_large(benchmark::State& state) {
    run_orbweaver(state, 4, false);
}
void BM_walk_mamdani49(benchmark::State& state) {
    run_orbweaver(state, 2, false, simulation_step_walk);
}
void BM_walk_large(benchmark::State& state) {
    run_orbweaver(state, 4, false, simulation_step_walk);
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_orbweaver_mamdani49)->Arg(256)->Arg(4096)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_sugeno49)->Arg(256)->Arg(4096)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_large)->Arg(256)->Repetitions(kRepetitions);
BENCHMARK(BM_walk_mamdani49)->Arg(256)->Repetitions(kRepetitions);
BENCHMARK(BM_walk_large)->Arg(256)->Repetitions(kRepetitions);

#ifdef ORB_HAVE_FUZZYLITE

// The same 49-rule controller in fuzzylite: Minimum conjunction and
// implication, UnboundedSum aggregation, Centroid at the given resolution,
// or WeightedAverage over constants for the singleton case.
fl::Engine* fuzzylite_controller(int centroid_resolution, bool singletons) {
    auto* engine = new fl::Engine("mamdani49");
    auto at = [](int k) { return 100.0 * k / 6.0; };
    for (int i = 0; i < 2; ++i) {
        auto* in = new fl::InputVariable("in" + std::to_string(i), 0.0, 100.0);
        for (int k = 0; k < kTerms; ++k) {
            in->addTerm(new fl::Triangle(term(k), at(k - 1), at(k), at(k + 1)));
        }
        engine->addInputVariable(in);
    }
    auto* out = new fl::OutputVariable("out", 0.0, 100.0);
    out->setAggregation(new fl::UnboundedSum);
    out->setDefaultValue(fl::nan);
    for (int k = 0; k < kTerms; ++k) {
        if (singletons) {
            out->addTerm(new fl::Constant(term(k), at(k)));
        } else {
            out->addTerm(new fl::Triangle(term(k), at(k - 1), at(k), at(k + 1)));
        }
    }
    if (singletons) {
        out->setDefuzzifier(new fl::WeightedAverage);
    } else {
        out->setDefuzzifier(new fl::Centroid(centroid_resolution));
    }
    engine->addOutputVariable(out);
    auto* rules = new fl::RuleBlock("rules");
    rules->setConjunction(new fl::Minimum);
    rules->setDisjunction(new fl::Maximum);
    rules->setImplication(new fl::Minimum);
    rules->setActivation(new fl::General);
    for (int a = 0; a < kTerms; ++a) {
        for (int b = 0; b < kTerms; ++b) {
            const std::string text = "if in0 is " + term(a) + " and in1 is " + term(b) +
                                     " then out is " + term(conclusion({a, b}));
            rules->addRule(fl::Rule::parse(text, engine));
        }
    }
    engine->addRuleBlock(rules);
    return engine;
}

void run_fuzzylite(benchmark::State& state, bool singletons) {
    fl::Engine* engine = fuzzylite_controller(static_cast<int>(state.range(0)), singletons);
    fl::InputVariable* in0 = engine->getInputVariable(0);
    fl::InputVariable* in1 = engine->getInputVariable(1);
    fl::OutputVariable* out = engine->getOutputVariable(0);
    long p = 0;
    double sum = 0.0;
    for (auto _ : state) {
        in0->setValue(grid_value(p, 0));
        in1->setValue(grid_value(p, 1));
        engine->process();
        sum += out->getValue();
        p = (p + 1) % (kGrid * kGrid);
    }
    benchmark::DoNotOptimize(sum);
    delete engine;
}

// How far the two engines' crisp outputs lie apart over the grid, in units
// of the output range [0, 100]. They are not meant to agree exactly: rules
// concluding the same attribute combine by maximum here and add up in
// fuzzylite, and the centre of gravity weights clipped segments its own way.
void compare(bool singletons, int resolution, int centroid_resolution) {
    simulator_init();
    Controller c(2, resolution, singletons);
    fl::Engine* engine = fuzzylite_controller(centroid_resolution, singletons);
    double worst = 0.0;
    double total = 0.0;
    for (long p = 0; p < kGrid * kGrid; ++p) {
        for (int i = 0; i < 2; ++i) {
            variable_value_to_index(c.inputs[static_cast<std::size_t>(i)], grid_value(p, i));
            engine->getInputVariable(static_cast<std::size_t>(i))->setValue(grid_value(p, i));
        }
        simulation_step(c.project);
        engine->process();
        const double d =
            std::fabs(variable_index_to_value(c.output) - engine->getOutputVariable(0)->getValue());
        worst = std::max(worst, d);
        total += d;
    }
    std::printf("%s at %d vs fuzzylite: mean difference %.2f, largest %.2f\n",
                singletons ? "sugeno49" : "mamdani49", resolution, total / (kGrid * kGrid), worst);
    delete engine;
    simulator_shutdown();
}

void BM_fuzzylite_mamdani49(benchmark::State& state) {
    run_fuzzylite(state, false);
}
void BM_fuzzylite_sugeno49(benchmark::State& state) {
    run_fuzzylite(state, true);
}

BENCHMARK(BM_fuzzylite_mamdani49)->Arg(1000)->Arg(100)->Repetitions(kRepetitions);
BENCHMARK(BM_fuzzylite_sugeno49)->Arg(0)->Repetitions(kRepetitions);

#endif

// Keeps the median time per iteration of every case for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred) {
                std::string name = run.run_name.str();
                name = name.substr(0, name.find("/repeats:"));
                ns[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // slow / fast, printed as "slow / fast = r x" under `label`.
    void ratio(const char* label, const std::string& slow, const std::string& fast) const {
        const auto a = ns.find(slow);
        const auto b = ns.find(fast);
        if (a != ns.end() && b != ns.end() && b->second > 0.0) {
            std::printf("  %-40s %-30s / %-28s = %6.1f x\n", label, slow.c_str(), fast.c_str(),
                        a->second / b->second);
        }
    }
    std::map<std::string, double> ns;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of the medians of %d repetitions:\n", kRepetitions);
    reporter.ratio("walk / plan, 49 rules:", "BM_walk_mamdani49/256", "BM_orbweaver_mamdani49/256");
    reporter.ratio("walk / plan, 2401 rules:", "BM_walk_large/256", "BM_orbweaver_large/256");
    reporter.ratio("2401 rules / 49 rules, plan:", "BM_orbweaver_large/256",
                   "BM_orbweaver_mamdani49/256");
    reporter.ratio("2401 rules / 49 rules, walk:", "BM_walk_large/256", "BM_walk_mamdani49/256");
    std::printf(
        "fuzzylite time / orbweaver time (same-shape controllers: the 49 rules, the "
        "same terms):\n");
    for (const char* ours : {"BM_orbweaver_mamdani49/256", "BM_orbweaver_mamdani49/4096"}) {
        reporter.ratio("same-shape, Centroid 1000:", "BM_fuzzylite_mamdani49/1000", ours);
        reporter.ratio("same-shape, Centroid 100:", "BM_fuzzylite_mamdani49/100", ours);
    }
    reporter.ratio("same-shape, Centroid 100, walk:", "BM_fuzzylite_mamdani49/100",
                   "BM_walk_mamdani49/256");
    for (const char* ours : {"BM_orbweaver_sugeno49/256", "BM_orbweaver_sugeno49/4096"}) {
        reporter.ratio("same-shape, WeightedAverage:", "BM_fuzzylite_sugeno49/0", ours);
    }
#ifdef ORB_HAVE_FUZZYLITE
    std::printf("\n");
    compare(false, 4096, 1000);
    compare(true, 4096, 0);
#endif
    benchmark::Shutdown();
    return 0;
}
