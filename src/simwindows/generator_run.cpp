#include "simwindows/generator_run.h"

#include <algorithm>
#include <limits>

#include "engine/simulator.h"
#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "platform/debug.h"

namespace {

// The first `chars` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes are not counted, and the loop stops at the lead byte of the first
        // character too many, so no character is cut: one character of "äb" is two bytes.
        if ((byte & 0xC0) != 0x80 && seen++ == chars) {
            break;
        }
    }
    return text.substr(0, i);
}

// Blanks as the C library skips them before a number.
std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))) {
        text.remove_prefix(1);
    }
    return text;
}

bool within(const Variable* v, double value) {
    // Written so that a value that is no number fails.
    return value >= v->lower_bound && value <= v->upper_bound;
}

// An input with data source "Extern": its channel, not the generator, gives
// its value in every step.
bool fed_by_channel(const Variable* v) {
    return v->data_source == SOURCE_EXTERNAL && v->kind == VAR_INPUT;
}

}  // namespace

std::int64_t generator_read_count(std::string_view text) {
    text = skip_blanks(first_chars(text, kGeneratorReadChars));
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Fourteen digits at most: no overflow.
    std::int64_t n = 0;
    // Reading stops at the first other character: "12abc" gives 12, while "abc" or an empty text
    // gives 0, which start refuses as a bad count.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

double generator_read_real(std::string_view text) {
    // What is no number ("abc", "inf", "1.5x") fails the range check as
    // NaN rather than running at 0.
    double value = 0.0;
    return text_read_real(first_chars(text, kGeneratorReadChars), &value)
               ? value
               : std::numeric_limits<double>::quiet_NaN();
}

RunStart GeneratorRun::start(Project* project, std::string_view count_text,
                             const std::vector<GeneratorRowText>& rows, Window owner,
                             const ObjList* registry) {
    running_ = false;
    failing_ = nullptr;
    const std::int64_t n = generator_read_count(count_text);
    if (n <= 0) {
        return RunStart::bad_count;
    }
    project_ = project;
    step_index_ = 0;
    step_count_ = n;
    rows_.clear();
    for (const GeneratorRowText& text : rows) {
        Variable* v = text.variable;
        const std::string_view from_text = first_chars(text.from, kGeneratorReadChars);
        const std::string_view to_text = first_chars(text.to, kGeneratorReadChars);
        GeneratorRunRow row{v, 0.0, 0.0, 0.0, false};
        if (fed_by_channel(v) || (from_text.empty() && to_text.empty())) {
            // An external input takes its channel's value before each step:
            // what is left in its edits from before is never used.
            row.from = row.to = variable_index_to_value(v);
            row.keep = true;
        } else if (from_text.empty() || to_text.empty()) {
            row.from = row.to = generator_read_real(from_text.empty() ? to_text : from_text);
        } else {
            row.from = generator_read_real(from_text);
            row.to = generator_read_real(to_text);
        }
        if (!within(v, row.from) || !within(v, row.to)) {
            failing_ = v;
            rows_.clear();
            message_beep();
            error_box(owner, kErrValueRange, v->name);
            return RunStart::out_of_range;
        }
        row.increment = (row.to - row.from) / static_cast<double>(n);
        rows_.push_back(row);
    }
    // Libraries may be named relative to the project file's folder.
    const std::string base = project && project->info ? project->info->directory : "";
    if (!channel_run_start(&channels_, project, registry, base)) {
        rows_.clear();
        return RunStart::no_channel;
    }
    running_ = true;
    return RunStart::started;
}

GeneratorRun::~GeneratorRun() {
    // Also runs after end(), so channel_run_end must bear being called twice.
    channel_run_end(&channels_);
}

RunStep GeneratorRun::step() {
    const std::int64_t b = step_index_;
    for (const GeneratorRunRow& row : rows_) {
        if (!row.keep) {
            // The last step lands on "bis" itself, not on a sum that may
            // fall a rounding short of it.
            const double value =
                b == step_count_ ? row.to : row.from + row.increment * static_cast<double>(b);
            variable_value_to_index(row.variable, value);
        }
    }
    // The first failure skips what follows and leaves step_index_ where it was. running_ stays set
    // until end() is called.
    if (!channel_run_read(&channels_) || !simulation_step(project_) ||
        !channel_run_write(&channels_)) {
        return RunStep::failed;
    }
    step_index_ = b + 1;
    return step_index_ > step_count_ ? RunStep::finished : RunStep::more;
}

void GeneratorRun::end() {
    running_ = false;
    channel_run_end(&channels_);
}

void GeneratorRun::forget(const Variable* variable) {
    // Removes the variable from the rows and the channels alike, so later steps no longer reach
    // it; the run goes on with the remaining rows and the same step count.
    std::erase_if(rows_, [variable](const GeneratorRunRow& r) { return r.variable == variable; });
    channel_run_forget(&channels_, variable);
}
