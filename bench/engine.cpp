// Speed of one simulation step on built controllers (controllers.h:
// mamdani49 and sugeno49 at resolutions 256 and 4096, large and five; and
// wide, two inputs of 100 attributes), of the C controller generated from
// mamdani49, and of fuzzylite evaluating the same controllers.
//
// Each iteration runs one step at the next point of a grid of input points.
// "walk" is the same step with evaluate_order walking the node lists, the
// baseline the compiled plan is measured against; "generated" the step of
// the C source (compiled into this program at the build's optimisation),
// with the crisp values in and out as the others. Every case runs several
// repetitions; at the end the ratios of the medians are printed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "controllers.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "model/project.h"

#ifdef ORB_HAVE_GENERATED
#include "mamdani49_256.h"
#include "mamdani49_4096.h"
#endif

#ifdef ORB_HAVE_FUZZYLITE
#include <fl/Headers.h>
#endif

namespace {

using bench::conclusion;
using bench::Controller;
using bench::kTerms;
using bench::term;

constexpr int kGrid = 17;  // input points per axis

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
    Controller c(n_inputs, static_cast<int>(state.range(0)), singletons);
    simulator_init(c.project);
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
}

// The quiet evaluation at the same points, one result reused (as a picture
// of the control surface asks it).
void BM_quiet_mamdani49(benchmark::State& state) {
    Controller c(2, static_cast<int>(state.range(0)), false);
    long p = 0;
    double sum = 0.0;
    QuietResult result;
    double values[2];
    for (auto _ : state) {
        values[0] = grid_value(p, 0);
        values[1] = grid_value(p, 1);
        if (!evaluate_quietly(*c.project, values, &result)) {
            state.SkipWithError("evaluation failed");
            break;
        }
        sum += result.outputs()[0].value;
        p = (p + 1) % (kGrid * kGrid);
    }
    benchmark::DoNotOptimize(sum);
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
// Five inputs of seven attributes: 16 807 rules.
void BM_orbweaver_five(benchmark::State& state) {
    run_orbweaver(state, 5, false);
}
void BM_walk_mamdani49(benchmark::State& state) {
    run_orbweaver(state, 2, false, simulation_step_walk);
}
void BM_walk_large(benchmark::State& state) {
    run_orbweaver(state, 4, false, simulation_step_walk);
}

// Two inputs of 100 triangles each on 1001 points, all 10 000 AND rules,
// an output of seven triangles: most of its rules never fire together.
struct WideController {
    static constexpr int kWide = 100;
    static constexpr int kResolution = 1001;
    Project* project = project_create();
    Variable* inputs[2] = {nullptr, nullptr};
    Variable* output = nullptr;

    WideController() {
        auto centre = [](int k, int n) { return k * (kResolution - 1) / (n - 1); };
        auto triangles = [&](Variable* v, int n) {
            for (int k = 0; k < n; ++k) {
                const int a = k == 0 ? 0 : centre(k - 1, n);
                const int c = k == n - 1 ? kResolution - 1 : centre(k + 1, n);
                builder::member(v, term(k).c_str(),
                                {{0, k == 0 ? 255 : 0},
                                 {a, k == 0 ? 255 : 0},
                                 {centre(k, n), 255},
                                 {c, k == n - 1 ? 255 : 0},
                                 {kResolution - 1, k == n - 1 ? 255 : 0}});
            }
        };
        for (int i = 0; i < 2; ++i) {
            inputs[i] = builder::variable(project, ("in" + std::to_string(i)).c_str(), VAR_INPUT,
                                          kResolution);
            triangles(inputs[i], kWide);
        }
        output = builder::variable(project, "out", VAR_OUTPUT, kResolution);
        triangles(output, kTerms);
        RuleSet* r = builder::rule_set(project, "rules", {inputs[0], inputs[1]}, {output});
        for (int a = 0; a < kWide; ++a) {
            for (int b = 0; b < kWide; ++b) {
                const int to = ((a + b) * (kTerms - 1) + kWide - 1) / (2 * (kWide - 1));
                builder::rule(r, OP_AND,
                              {member_find(inputs[0], term(a).c_str()),
                               member_find(inputs[1], term(b).c_str())},
                              member_find(output, term(to).c_str()));
            }
        }
    }
    ~WideController() { project_free(project); }
};

void BM_orbweaver_wide(benchmark::State& state) {
    WideController c;
    simulator_init(c.project);
    constexpr long kPoints = 97;  // per axis, prime to the terms' spacing
    long p = 0;
    double sum = 0.0;
    for (auto _ : state) {
        variable_value_to_index(c.inputs[0],
                                100.0 * static_cast<double>(p % kPoints) / (kPoints - 1));
        variable_value_to_index(c.inputs[1],
                                100.0 * static_cast<double>(p / kPoints) / (kPoints - 1));
        if (!simulation_step(c.project)) {
            state.SkipWithError("step failed");
            break;
        }
        sum += variable_index_to_value(c.output);
        p = (p + 1) % (kPoints * kPoints);
    }
    benchmark::DoNotOptimize(sum);
}

constexpr int kRepetitions = 5;

#ifdef ORB_HAVE_GENERATED

template <typename State>
struct Generated {
    void (*init)(State*);
    int (*step)(State*);
    void (*set_value)(State*, int, double);
    double (*value)(const State*, int);
};

// Both controllers have the variables in the builder's order.
static_assert(MAMDANI49_256_V_in0 == 0 && MAMDANI49_256_V_in1 == 1 && MAMDANI49_256_V_out == 2 &&
              MAMDANI49_4096_V_in0 == 0 && MAMDANI49_4096_V_out == 2);

// The generated step on the same grid, with the same conversions.
template <typename State>
void run_generated(benchmark::State& state, const Generated<State>& c) {
    State s;
    c.init(&s);
    long p = 0;
    double sum = 0.0;
    for (auto _ : state) {
        c.set_value(&s, 0, grid_value(p, 0));
        c.set_value(&s, 1, grid_value(p, 1));
        if (!c.step(&s)) {
            state.SkipWithError("step failed");
            break;
        }
        sum += c.value(&s, 2);
        p = (p + 1) % (kGrid * kGrid);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_generated_mamdani49(benchmark::State& state) {
    if (state.range(0) == 256) {
        run_generated(state,
                      Generated<mamdani49_256_state>{mamdani49_256_init, mamdani49_256_step,
                                                     mamdani49_256_set_value, mamdani49_256_value});
    } else {
        run_generated(
            state, Generated<mamdani49_4096_state>{mamdani49_4096_init, mamdani49_4096_step,
                                                   mamdani49_4096_set_value, mamdani49_4096_value});
    }
}

BENCHMARK(BM_generated_mamdani49)->Arg(256)->Arg(4096)->Repetitions(kRepetitions);

#endif

BENCHMARK(BM_orbweaver_mamdani49)->Arg(256)->Arg(4096)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_sugeno49)->Arg(256)->Arg(4096)->Repetitions(kRepetitions);
BENCHMARK(BM_quiet_mamdani49)->Arg(256)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_large)->Arg(256)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_five)->Arg(256)->Repetitions(kRepetitions);
BENCHMARK(BM_orbweaver_wide)->Repetitions(kRepetitions);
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
    Controller c(2, resolution, singletons);
    simulator_init(c.project);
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
    reporter.ratio("quiet evaluation / plan step, 49 rules:", "BM_quiet_mamdani49/256",
                   "BM_orbweaver_mamdani49/256");
    reporter.ratio("16807 rules (5 inputs) / 2401 rules, plan:", "BM_orbweaver_five/256",
                   "BM_orbweaver_large/256");
    reporter.ratio("10000 rules (2 x 100 attributes) / 49:", "BM_orbweaver_wide",
                   "BM_orbweaver_mamdani49/256");
    reporter.ratio("2401 rules / 49 rules, walk:", "BM_walk_large/256", "BM_walk_mamdani49/256");
    reporter.ratio("plan / generated C, 49 rules:", "BM_orbweaver_mamdani49/256",
                   "BM_generated_mamdani49/256");
    reporter.ratio("plan / generated C, 49 rules:", "BM_orbweaver_mamdani49/4096",
                   "BM_generated_mamdani49/4096");
    reporter.ratio("fuzzylite / generated C, Centroid 100:", "BM_fuzzylite_mamdani49/100",
                   "BM_generated_mamdani49/256");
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
