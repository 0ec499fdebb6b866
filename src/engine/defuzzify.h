#pragma once
// Defuzzification: the activations of an output variable's attributes
// (their `grade`) back to a crisp value.

struct Variable;

// Sets `value_index` by the variable's method and curve type; when there is
// no result (no area, no height, no weight) the value stays. Fails without a
// message for an unknown curve type or method, an active attribute without
// points (centre of gravity of functions) and a singleton without points.
// The result is always a grid index of the variable.
bool defuzzify(Variable* variable);
