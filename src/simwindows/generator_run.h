#pragma once
// A run of the data generator, without any window: it reads the step count
// and the rows' "von"/"bis" texts, then steps every input linearly from its
// start to its end value, one simulation step each, n + 1 steps in all (at
// from, from + increment, ..., to). The generator window drives it from its
// one-shot timer; anything else (a benchmark, a test) may call step()
// directly.
//
// A run is: start() once, then step() until it answers finished or failed
// (or the caller gives up), then end(). The run only touches the inputs it
// was started with and calls simulation_step; the windows hear of each
// step through the step's own messages.
//
// Variables with data source "Extern" go through their channels
// (channels/channel_run.h): opened by start(), inputs read before each
// simulation step in place of the generated value, outputs written after
// it, closed by end().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_run.h"
#include "platform/window.h"

struct ObjList;
struct Project;
struct Variable;

// The texts of one row as typed.
struct GeneratorRowText {
    Variable* variable;
    std::string from;  // "von"
    std::string to;    // "bis"
};

// One input of a run.
struct GeneratorRunRow {
    Variable* variable;
    double from;
    double to;
    double increment;  // (to - from) / n
    bool keep;         // both texts empty: the input keeps its grid index
};

// How many characters of an edit are read.
constexpr std::size_t kGeneratorReadChars = 14;

// The step count as typed: the leading decimal integer of the first 14
// characters (blanks, a sign, digits), 0 when there is none.
std::int64_t generator_read_count(std::string_view text);

// A "von"/"bis" text: the first 14 characters as text_read_real reads them
// (a point or a comma as the decimal separator, whatever the numeric
// locale); a text that is no finite number reads as NaN, which no range
// check passes.
double generator_read_real(std::string_view text);

enum class RunStart {
    started,
    bad_count,     // not a positive integer: nothing runs, no message
    out_of_range,  // error 58 was shown for `failing`
    no_channel,    // a channel did not open; its message was shown
};

enum class RunStep {
    more,      // the next step is due
    finished,  // that was step n
    failed,    // the simulation step or a channel failed (it showed its own messages)
};

class GeneratorRun {
  public:
    GeneratorRun() = default;
    ~GeneratorRun();
    GeneratorRun(const GeneratorRun&) = delete;
    GeneratorRun& operator=(const GeneratorRun&) = delete;

    // Reads the texts and starts the run at step 0. Both texts of a row
    // empty: the input stays where it is; one filled: that value in every
    // step; both: from "von" to "bis". An external input (data source
    // "Extern") is read from its channel instead, whatever its texts hold:
    // they are not read and the generator leaves it where it is. Every
    // other value must lie within the variable's bounds, bounds included (a
    // value that is no number never does); at the first row that breaks
    // this, beep and error 58 with the variable's name (owned by `owner`),
    // and nothing runs. Then the
    // channels of the external variables open, from the libraries of
    // `registry` only (the shell's dll_registry; null: none); the first
    // that does not open stops the start with its message.
    RunStart start(Project* project, std::string_view count_text,
                   const std::vector<GeneratorRowText>& rows, Window owner = nullptr,
                   const ObjList* registry = nullptr);

    // Step b = step_index(): sets every input to from + increment * b (to
    // itself at b = n), reads the external inputs from their channels, runs
    // simulation_step, writes the external outputs and advances.
    // REQUIRES: running().
    RunStep step();

    // Ends the run and closes its channels; the step count stays readable.
    void end();

    // Forgets the input of a variable that goes away during the run, and
    // closes its channel.
    void forget(const Variable* variable);

    bool running() const { return running_; }
    // n of the current or last run (0 before the first).
    std::int64_t step_count() const { return step_count_; }
    // The index of the next step, 0 ... n.
    std::int64_t step_index() const { return step_index_; }
    // The steps still to come after the next one: n - step_index().
    std::int64_t remaining() const { return step_count_ - step_index_; }
    const std::vector<GeneratorRunRow>& rows() const { return rows_; }
    // The first variable out of range at the last start, or null.
    Variable* failing() const { return failing_; }

  private:
    Project* project_ = nullptr;
    std::vector<GeneratorRunRow> rows_;
    std::int64_t step_count_ = 0;
    std::int64_t step_index_ = 0;
    bool running_ = false;
    Variable* failing_ = nullptr;
    ChannelRun channels_;
};
