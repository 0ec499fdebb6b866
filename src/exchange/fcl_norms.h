#pragma once
// The fuzzy operators other tools name (conjunctions, disjunctions,
// activations, accumulations) and how far the engine's stand-in for one of
// them can lie from it: what an import reports when it substitutes.

enum class FclNorm {
    min,
    prod,
    einstein_prod,
    hamacher_prod,
    bounded_diff,
    max,
    asum,  // algebraic sum a + b - ab (probor)
    einstein_sum,
    hamacher_sum,
    bounded_sum,
    unbounded_sum,  // a + b, as an accumulation
};

// The operator applied to two grades in 0 .. 1.
double fcl_norm(FclNorm norm, double a, double b);

// The largest difference between `used` and `meant` over pairs of grades
// (a grid of 101 x 101), clamped to 0 .. 1.
double fcl_norm_gap(FclNorm used, FclNorm meant);
