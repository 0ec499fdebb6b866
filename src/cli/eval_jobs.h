#pragma once
// The rows of `eval --csv` evaluated over several threads: the pieces of
// the table side by side, each thread on its own state of the project's
// plan (the project and the plan only read), with the output of every row
// as one thread evaluating them in order writes it. The pieces are taken in
// order while the threads go on with the next ones.
//
// A row's result depends on what the rows before it left: an output that no
// rule concludes keeps its value, a rule may read an attribute that the
// step evaluates later. So a piece whose start is not known yet starts from
// a guess, the last exact state after the last rows of the piece before,
// and keeps the states it passed through at some rows. When it is taken,
// the piece before has ended exactly, and the guess is checked against that
// end; where they differ, the piece is evaluated again from the exact state
// until that meets a kept state at the same row, from where on both are the
// same.
//
// What the model must evaluate itself is left to the caller: a row whose
// step would show a message or fail (the model's step shows it, on the
// state the rows before left, handed over with eval_jobs_to_model).

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Where a piece stopped before its end.
struct EvalStop {
    enum Kind { none, refused, model } kind = none;
    std::size_t pos = 0;  // the line's first byte in the piece
    long row = 0;
    std::string reason;  // refused: why, as eval_csv_row gives it
};

class EvalJobs {
  public:
    // Evaluates on the plan of `project` with `threads` threads; the plan
    // must be current and its order without failures and messages
    // (simulator_acceptrules has set the levels). The inputs of `header`'s
    // columns take the rows' values; the state starts as the model stands.
    EvalJobs(Project* project, const EvalCsvHeader& header, bool index, bool trace,
             unsigned threads);
    // Stops the threads.
    ~EvalJobs();
    EvalJobs(const EvalJobs&) = delete;
    EvalJobs& operator=(const EvalJobs&) = delete;

    // Hands the next piece of the table to the threads.
    void submit(EvalPiece piece);
    // How many pieces are handed over and not yet taken.
    std::size_t pending() const;

    // Takes the oldest piece handed over once its rows are evaluated (into
    // *piece), appending their output to *text. When it stops before its
    // end at a row refused or left to the model (*stop tells which), the
    // threads stop, and the pieces handed over after it go to *rest.
    void take(EvalPiece* piece, std::string* text, EvalStop* stop, std::vector<EvalPiece>* rest);

    // Puts the state after the rows taken into the model, as the model's
    // own steps would have left it.
    void to_model();

    struct Shared;

  private:
    std::unique_ptr<Shared> shared_;
};

// The number of threads --jobs N means: N, or for 0 the cores this process
// may run on.
unsigned eval_jobs_threads(unsigned jobs);
