#pragma once
// The rows of `eval --csv` evaluated over several threads: a batch of
// pieces of the table side by side, each thread on its own state of the
// project's plan (the project and the plan only read), with the output of
// every row as one thread evaluating them in order writes it.
//
// A row's result depends on what the rows before it left: an output that no
// rule concludes keeps its value, a rule may read an attribute that the
// step evaluates later. So every piece after the first of a batch starts
// from a guess, the state after the last rows of the piece before, and
// keeps the states it passed through at some rows. Once the piece before
// has ended exactly, the guess is checked against its end; where they
// differ, the piece is evaluated again from the exact state until that
// meets a kept state at the same row, from where on both are the same.
//
// What the model must evaluate itself is left to the caller: a row whose
// step would show a message or fail (the model's step shows it, on the
// state the rows before left, handed over with eval_jobs_to_model).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/eval_csv.h"
#include "cli/eval_value_text.h"
#include "engine/plan.h"

struct Project;

// A piece of the table: whole lines, the first of them row `row`.
struct EvalPiece {
    std::string lines;
    std::size_t offset = 0;  // of the first line in the table
    long row = 0;
};

// Where a batch stopped before its end.
struct EvalStop {
    enum Kind { none, refused, model } kind = none;
    std::size_t piece = 0;  // which piece of the batch
    std::size_t pos = 0;    // the line's first byte in the piece
    long row = 0;
    std::string reason;  // refused: why, as eval_csv_row gives it
};

class EvalJobs {
  public:
    // Evaluates on the plan of `project`, which must be current and have
    // an order without failures and messages (simulator_acceptrules has set
    // the levels). The inputs of `header`'s columns take the rows' values;
    // the state starts as the model stands.
    EvalJobs(Project* project, const EvalCsvHeader& header, bool index, bool trace,
             unsigned threads);
    ~EvalJobs();
    EvalJobs(const EvalJobs&) = delete;
    EvalJobs& operator=(const EvalJobs&) = delete;

    // Evaluates the pieces in order, on at most as many threads as there
    // are pieces; texts[i] becomes the output of piece i's rows. Evaluation
    // ends at the first row refused or left to the model (*stop then tells
    // which, and the texts hold the rows before it). The state goes on to
    // the next batch.
    void run(std::span<const EvalPiece> pieces, std::vector<std::string>* texts, EvalStop* stop);

    // Puts the state after the rows evaluated into the model, as the model's
    // own steps would have left it.
    void to_model();

    struct Setup;

  private:
    std::unique_ptr<Setup> setup_;
    PlanState state_;  // after the rows evaluated so far
    unsigned threads_;
};

// The number of threads --jobs N means: N, or for 0 the cores this process
// may run on.
unsigned eval_jobs_threads(unsigned jobs);
