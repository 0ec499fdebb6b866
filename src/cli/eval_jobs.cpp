#include "cli/eval_jobs.h"

#include <sched.h>

#include <charconv>
#include <string_view>
#include <thread>

#include "engine/evaluation.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// What one thread works with, kept from batch to batch.
struct Scratch {
    std::vector<EvalValueTexts> texts;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    std::string reason;
};

}  // namespace

struct EvalJobs::Setup {
    Project* project = nullptr;
    std::shared_ptr<const Plan> plan;  // kept alive while the rows run
    const EvalCsvHeader* header = nullptr;
    std::vector<long> column_inputs;  // the plan's input of each column, −1 none
    struct Output {
        long value;           // in the state's values, −1: the model's, as it stands
        std::uint16_t fixed;  // the model's
    };
    std::vector<Output> outputs;  // the final outputs, project order
    std::vector<EvalValueTexts> texts;
    bool trace = false;
    struct TraceGrade {
        std::string prefix;  // "variable.member="
        long slot;           // in the state's grades, −1: the model's
        Grade model;
    };
    std::vector<TraceGrade> trace_grades;
    std::vector<Scratch> scratch;  // one per thread
};

namespace {

using Setup = EvalJobs::Setup;

// A state a run passed through: after `rows` rows of its piece, at byte
// `pos`, with `text` bytes of output written.
struct Kept {
    long rows;
    std::size_t pos;
    std::size_t text;
    PlanState state;
};

// Where a run over a piece stands.
struct Cursor {
    std::size_t pos = 0;  // the next line's first byte
    long row = 0;         // its row
    long rows = 0;        // rows evaluated
};

struct RunOptions {
    std::string* text = nullptr;              // the rows' output, or none
    std::vector<Kept>* keep = nullptr;        // states to keep
    const std::vector<Kept>* meet = nullptr;  // states to look out for
    std::size_t* met = nullptr;               // which of them was met
    std::size_t stop_at = std::string::npos;  // a line to stop before
    bool lenient = false;                     // pass over what is refused or fails
};

enum class RunEnd { end, refused, model, met, stopped };

// Whether two states lead to the same steps: what the model would hold.
// (Which rules a step visited follows from the nodes' grades.)
bool same(const PlanState& a, const PlanState& b) {
    return a.values == b.values && a.grades == b.grades && a.nodes == b.nodes &&
           a.formed == b.formed;
}

// Kept after 1, 2, 4, ... 1 024 rows and every 1 024 rows after: the
// states of a guessed start usually agree with the exact ones after a few.
bool keep_due(long rows) {
    return (rows & (rows - 1)) == 0 || rows % 1024 == 0;
}

void append_row(const Setup& s, Scratch& x, const PlanState& st, std::string* text) {
    std::string& out = *text;
    const std::size_t width = x.fields.size();
    for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) {
            out += ',';
        }
        out.append(x.fields[i]);
    }
    for (std::size_t k = 0; k < s.outputs.size(); ++k) {
        const Setup::Output& o = s.outputs[k];
        out += ',';
        x.texts[k].append(out,
                          o.value < 0 ? o.fixed : st.values[static_cast<std::size_t>(o.value)]);
    }
    out += '\n';
    for (const Setup::TraceGrade& t : s.trace_grades) {
        const std::size_t slot = static_cast<std::size_t>(t.slot);
        const Grade g = t.slot >= 0 && st.formed[slot] ? st.grades[slot] : t.model;
        char grade[8];
        out.append(t.prefix).append(grade,
                                    std::to_chars(grade, grade + sizeof grade, unsigned{g}).ptr);
        out += '\n';
    }
}

// Evaluates the lines of `piece` from the cursor on `*st`.
RunEnd run_lines(const Setup& s, Scratch& x, const EvalPiece& piece, Cursor* c, PlanState* st,
                 const RunOptions& o) {
    const std::string_view all = piece.lines;
    const Plan& plan = *s.plan;
    std::size_t meet = 0;
    while (c->pos < all.size()) {
        if (c->pos == o.stop_at) {
            return RunEnd::stopped;
        }
        const std::size_t newline = all.find('\n', c->pos);
        const std::size_t end = newline == std::string_view::npos ? all.size() : newline;
        const std::size_t next = newline == std::string_view::npos ? all.size() : newline + 1;
        const std::string_view line = all.substr(c->pos, end - c->pos);
        if (eval_csv_blank(line)) {
            c->pos = next;
            ++c->row;
            continue;
        }
        if (!eval_csv_row(line, *s.header, x.fields.data(), x.values.data(), &x.reason)) {
            if (!o.lenient) {
                return RunEnd::refused;
            }
            c->pos = next;
            ++c->row;
            continue;
        }
        for (std::size_t i = 0; i < s.column_inputs.size(); ++i) {
            if (s.column_inputs[i] >= 0) {
                plan_set_input(plan, st, static_cast<std::size_t>(s.column_inputs[i]),
                               variable_index_for(s.header->columns[i], x.values[i]));
            }
        }
        std::int16_t error = 0;
        if ((!plan_evaluate_quietly(plan, st, &error) || error != 0) && !o.lenient) {
            return RunEnd::model;
        }
        if (o.text) {
            append_row(s, x, *st, o.text);
        }
        c->pos = next;
        ++c->row;
        ++c->rows;
        if (o.keep && keep_due(c->rows)) {
            o.keep->push_back(Kept{c->rows, c->pos, o.text ? o.text->size() : 0, *st});
        }
        if (o.meet) {
            while (meet < o.meet->size() && (*o.meet)[meet].rows < c->rows) {
                ++meet;
            }
            if (meet < o.meet->size() && (*o.meet)[meet].rows == c->rows &&
                same((*o.meet)[meet].state, *st)) {
                *o.met = meet;
                return RunEnd::met;
            }
        }
    }
    return RunEnd::end;
}

// The first byte of the last `lines` lines of a piece.
std::size_t last_lines(const std::string& text, int lines) {
    std::size_t pos = text.size();
    if (pos > 0 && text[pos - 1] == '\n') {
        --pos;
    }
    while (pos > 0) {
        const std::size_t newline = text.rfind('\n', pos - 1);
        if (newline == std::string::npos) {
            return 0;
        }
        if (--lines == 0) {
            return newline + 1;
        }
        pos = newline;
    }
    return 0;
}

// A guess at the state a piece starts from: `st`, the state the batch
// started from, after the last rows of the piece before.
void warm_up(const Setup& s, Scratch& x, const EvalPiece& before, PlanState* st) {
    constexpr int kWarmRows = 128;
    Cursor c;
    c.pos = last_lines(before.lines, kWarmRows);
    RunOptions o;
    o.lenient = true;
    run_lines(s, x, before, &c, st, o);
}

}  // namespace

EvalJobs::EvalJobs(Project* project, const EvalCsvHeader& header, bool index, bool trace,
                   unsigned threads)
    : setup_(std::make_unique<Setup>()), threads_(threads < 1 ? 1 : threads) {
    Setup& s = *setup_;
    s.project = project;
    ProjectEvaluation& evaluation = *project_evaluation(project);
    const Plan& plan = current_plan(evaluation, project);
    s.plan = evaluation.plan;
    s.header = &header;
    const std::vector<Variable*>& inputs = plan_inputs(plan);
    for (Variable* column : header.columns) {
        long k = -1;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i] == column) {
                k = static_cast<long>(i);
            }
        }
        s.column_inputs.push_back(k);
    }
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_OUTPUT) {
            s.outputs.push_back(Setup::Output{plan_value_of(plan, v), v->value_index});
            s.texts.emplace_back(v, index);
        }
    }
    s.trace = trace;
    for (const Variable* v : objlist_items<Variable>(trace ? project->variables : nullptr)) {
        if (v->kind < VAR_INPUT || v->kind > VAR_OUTPUT || v->eval_level < 0) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            s.trace_grades.push_back(Setup::TraceGrade{std::string(v->name) + "." + m->name + "=",
                                                       plan_slot_of(plan, m), m->grade});
        }
    }
    plan_read_values(plan, &state_);
    plan_copy_nodes(plan, evaluation.model, &state_);
}

EvalJobs::~EvalJobs() = default;

void EvalJobs::run(std::span<const EvalPiece> pieces, std::vector<std::string>* texts,
                   EvalStop* stop) {
    const Setup& s = *setup_;
    const std::size_t n = pieces.size();
    texts->resize(n);
    *stop = EvalStop{};
    struct Run {
        PlanState start;
        PlanState end;
        std::vector<Kept> kept;
        Cursor cursor;
        RunEnd how = RunEnd::end;
        std::string reason;
    };
    std::vector<Run> runs(n);
    std::vector<Scratch>& scratch = setup_->scratch;
    while (scratch.size() < n) {
        Scratch& x = scratch.emplace_back();
        x.texts = s.texts;
        x.fields.resize(s.header->columns.size());
        x.values.resize(s.header->columns.size());
    }
    const auto work = [&](std::size_t j) {
        Run& r = runs[j];
        Scratch& x = scratch[j];
        r.start = state_;
        if (j > 0) {
            warm_up(s, x, pieces[j - 1], &r.start);
        }
        PlanState st = r.start;
        r.cursor.row = pieces[j].row;
        RunOptions o;
        (*texts)[j].clear();
        o.text = &(*texts)[j];
        o.keep = j > 0 ? &r.kept : nullptr;
        r.how = run_lines(s, x, pieces[j], &r.cursor, &st, o);
        r.reason = x.reason;
        r.end = std::move(st);
    };
    std::vector<std::thread> threads;
    for (std::size_t j = 1; j < n; ++j) {
        threads.emplace_back(work, j);
    }
    if (n > 0) {
        work(0);
    }
    for (std::thread& t : threads) {
        t.join();
    }

    // In order: each piece's start checked against the exact end of the one
    // before, and evaluated again from there where they differ.
    for (std::size_t j = 0; j < n; ++j) {
        Run& r = runs[j];
        if (j > 0 && !same(r.start, state_)) {
            PlanState st = state_;
            Cursor c;
            c.row = pieces[j].row;
            std::string text;
            std::size_t met = 0;
            RunOptions o;
            o.text = &text;
            o.meet = &r.kept;
            o.met = &met;
            const RunEnd how = run_lines(s, scratch[0], pieces[j], &c, &st, o);
            if (how == RunEnd::met) {
                text.append((*texts)[j], r.kept[met].text, std::string::npos);
            } else {
                r.how = how;
                r.cursor = c;
                r.reason = scratch[0].reason;
                r.end = std::move(st);
            }
            (*texts)[j] = std::move(text);
        }
        if (r.how == RunEnd::model) {
            // The state before that row, exactly: the piece again up to it.
            PlanState st = state_;
            Cursor c;
            c.row = pieces[j].row;
            RunOptions o;
            o.stop_at = r.cursor.pos;
            run_lines(s, scratch[0], pieces[j], &c, &st, o);
            state_ = std::move(st);
        } else {
            state_ = std::move(r.end);
        }
        if (r.how == RunEnd::refused || r.how == RunEnd::model) {
            stop->kind = r.how == RunEnd::refused ? EvalStop::refused : EvalStop::model;
            stop->piece = j;
            stop->pos = r.cursor.pos;
            stop->row = r.cursor.row;
            stop->reason = r.reason;
            texts->resize(j + 1);
            return;
        }
    }
}

void EvalJobs::to_model() {
    const Setup& s = *setup_;
    const Plan& plan = *s.plan;
    const PlanState& st = state_;
    for (Variable* v : objlist_items<Variable>(s.project->variables)) {
        const long value = plan_value_of(plan, v);
        if (value >= 0) {
            v->value_index = st.values[static_cast<std::size_t>(value)];
        }
        for (Member* m : objlist_items<Member>(v->members)) {
            const long slot = plan_slot_of(plan, m);
            if (slot >= 0 && st.formed[static_cast<std::size_t>(slot)]) {
                m->grade = st.grades[static_cast<std::size_t>(slot)];
            }
            for (FuzzyOp* node : objlist_items<FuzzyOp>(m->sources)) {
                const long copy = node ? plan_node_of(plan, node) : -1;
                if (copy >= 0) {
                    node->grade = st.nodes[static_cast<std::size_t>(copy)];
                }
            }
        }
    }
    for (RuleSet* r : objlist_items<RuleSet>(s.project->rule_sets)) {
        for (FuzzyOp* node : objlist_items<FuzzyOp>(r->nodes)) {
            const long copy = node ? plan_node_of(plan, node) : -1;
            if (copy >= 0) {
                node->grade = st.nodes[static_cast<std::size_t>(copy)];
            }
        }
    }
    // The grades as the model now holds them, as the step expects.
    PlanState& model = project_evaluation(s.project)->model;
    model.grades = st.grades;
    model.values = st.values;
    plan_copy_nodes(plan, st, &model);
}

unsigned eval_jobs_threads(unsigned jobs) {
    if (jobs > 0) {
        return jobs;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
