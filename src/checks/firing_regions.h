#pragma once
// Where on the input grid the nodes of a project's rules reach a grade: the
// engine's arithmetic turned into sets of grid points (box_set.h), without
// evaluating the grid point by point.
//
// The grid has one dimension per input variable (kind 1), in project order.
// An input attribute's grade depends on its own variable only: the set where
// it reaches t is a list of intervals (a curve may leave several). Over
// these the operators give:
//   AND: every input reaches t (intersection); OR: one does (union);
//   weighting: its input reaches the least x with ⌊x·w + 0.5⌋ ≥ t;
//   average, product, sum, gamma: monotone in every input but not
//   separable (1 and 127 give a product of 0 on 255 levels), so the set is
//   the union, over the least combinations of input grades that reach t
//   (a staircase found with the operator's own arithmetic), of the
//   intersections of the inputs' sets at those grades.
// An intermediate variable's attribute reaches t where one of the nodes
// concluding it does, evaluated as the step evaluates it: in the order the
// simulator places the variables, each reading the others as they stand at
// that point of the step.
//
// Exact, except where (1) a value depends on an earlier step: an attribute
// read before the step has evaluated it (or never evaluated), a curve that
// does not reach the end of its axis; (2) the arithmetic is only bounded: a
// gamma outside 0 … 1, grades above the scale under product, sum or gamma,
// or a staircase of more input combinations than kStaircaseCombinations
// (three or more inputs on fine grids), whose set is then taken as where
// each input reaches the least grade it needs with the others at their
// best; (3) the graph is broken (an unknown operator, a loop, a weighting
// with several inputs: the step fails there). Those parts count as
// reaching every grade, so the sets can only grow: a point outside them
// certainly yields less. The result says which of these it rests on.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "checks/box_set.h"
#include "model/variable.h"

struct FuzzyOp;
struct Project;

// What a set rests on beyond the arithmetic (bits).
constexpr std::uint8_t kUnsureHistory = 1;  // values of an earlier step
constexpr std::uint8_t kUnsureBound = 2;    // an operator only bounded
constexpr std::uint8_t kUnsureBroken = 4;   // a graph the step cannot evaluate

// The most combinations of grades of the walked inputs (all but the one
// searched) a staircase takes exactly.
constexpr double kStaircaseCombinations = 4096;

struct GridRegion {
    BoxSet points;
    std::uint8_t unsure = 0;  // 0: exact
};

class FiringRegions {
  public:
    // Reads the project as it stands; `full_scale` is S (grade_levels − 1).
    FiringRegions(const Project* project, Grade full_scale);

    // The dimensions of the grid: the input variables and their resolutions.
    const std::vector<const Variable*>& inputs() const { return inputs_; }
    const std::vector<std::uint16_t>& sizes() const { return sizes_; }
    int dimension_of(const Variable* input) const;

    // Whether the step evaluates the variable (an input, or an output of a
    // rule set that becomes ready).
    bool evaluated(const Variable* v) const;

    // Where the node yields at least t when it concludes an attribute of
    // `concluded` in that variable's last evaluation of the step.
    GridRegion node_region(const FuzzyOp* node, const Variable* concluded, Grade t = 1);
    // Where the attribute's activation is at least t after the step (for an
    // attribute of a rule output; an input attribute's own grade for an
    // input).
    GridRegion member_region(const Member* member, Grade t = 1);

    // The grade fuzzification gives an input attribute at each grid index;
    // false where the curve leaves the grade as it was.
    struct Curve {
        std::vector<Grade> grade;
        std::vector<bool> known;
    };
    const Curve& curve(const Member* member);

  private:
    using Key = std::tuple<const void*, Grade, int>;
    GridRegion region(const FuzzyOp* node, Grade t, int at, int depth);
    GridRegion leaf(const Member* member, Grade t, int at, int depth);
    GridRegion staircase(const FuzzyOp* node, Grade t, int at, int depth);
    Grade max_of(const FuzzyOp* node, int at, int depth);
    Grade max_of_member(const Member* member, int at, int depth);
    std::vector<Grade> candidates(const FuzzyOp* input, int at, int depth);
    int last_before(const Variable* v, int at) const;
    GridRegion everywhere(std::uint8_t why) const;
    GridRegion nowhere() const;

    Grade S_;
    std::vector<const Variable*> inputs_;
    std::vector<std::uint16_t> sizes_;
    std::vector<const Variable*> order_;  // the step's evaluation sequence
    std::map<const Member*, std::unique_ptr<Curve>> curves_;
    std::map<Key, GridRegion> regions_;
    std::map<Key, Grade> maxima_;
};
