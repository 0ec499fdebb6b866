#include "cli/eval_jobs.h"

#include <sched.h>

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/evaluation.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// What one thread works with, kept from piece to piece.
struct Scratch {
    std::vector<EvalValueTexts> texts;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    std::string reason;
};

// What every thread reads: the plan, and where the table's columns and the
// output's values are in its state.
struct Setup {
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
};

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

// Kept after 1, 2, 4, ... 1 024 rows and every 4 096 rows after: the
// states of a guessed start usually agree with the exact ones after a few.
bool keep_due(long rows) {
    return (rows & (rows - 1)) == 0 || rows % 4096 == 0;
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

// The rows of the piece before that a guess evaluates.
constexpr int kWarmRows = 128;

// A guess at the state a piece starts from: `st`, the last exact state,
// after `before`, the last rows of the piece before.
void warm_up(const Setup& s, Scratch& x, const EvalPiece& before, PlanState* st) {
    Cursor c;
    RunOptions o;
    o.lenient = true;
    run_lines(s, x, before, &c, st, o);
}

// A piece on its way through a thread.
struct Task {
    EvalPiece piece;
    EvalPiece before;  // the last rows of the piece before, when its start is a guess
    PlanState start;   // the last exact state, then the state the rows start from
    bool done = false;
    // What the rows gave.
    PlanState end;
    std::vector<Kept> kept;
    Cursor cursor;
    RunEnd how = RunEnd::end;
    std::string reason;
    std::string text;
};

void evaluate(const Setup& s, Scratch& x, Task& t) {
    if (!t.before.lines.empty()) {
        warm_up(s, x, t.before, &t.start);
        t.before = EvalPiece{};
    }
    PlanState st = t.start;
    t.cursor.row = t.piece.row;
    RunOptions o;
    o.text = &t.text;
    o.keep = &t.kept;
    t.how = run_lines(s, x, t.piece, &t.cursor, &st, o);
    t.reason = x.reason;
    t.end = std::move(st);
}

}  // namespace

struct EvalJobs::Shared {
    Setup setup;
    PlanState state;               // after the rows taken
    std::vector<Scratch> scratch;  // one per thread
    Scratch own;                   // this thread's, for what it evaluates again
    std::vector<std::thread> workers;
    std::deque<std::unique_ptr<Task>> tasks;  // handed over and not taken, in order
    // The threads' side, under the lock.
    std::mutex lock;
    std::condition_variable work_came;
    std::condition_variable work_done;
    std::deque<Task*> queue;  // not started
    bool stopping = false;

    void prepare(Scratch& x) const {
        x.texts = setup.texts;
        x.fields.resize(setup.header->columns.size());
        x.values.resize(setup.header->columns.size());
    }

    void work(Scratch& x) {
        while (true) {
            Task* t = nullptr;
            {
                std::unique_lock<std::mutex> l(lock);
                work_came.wait(l, [&] { return stopping || !queue.empty(); });
                if (stopping) {
                    return;
                }
                t = queue.front();
                queue.pop_front();
            }
            evaluate(setup, x, *t);
            {
                std::lock_guard<std::mutex> l(lock);
                t->done = true;
            }
            work_done.notify_all();
        }
    }

    // Lets the threads end after what they are evaluating.
    void stop() {
        {
            std::lock_guard<std::mutex> l(lock);
            stopping = true;
            queue.clear();
        }
        work_came.notify_all();
        for (std::thread& t : workers) {
            t.join();
        }
        workers.clear();
    }
};

EvalJobs::EvalJobs(Project* project, const EvalCsvHeader& header, bool index, bool trace,
                   unsigned threads)
    : shared_(std::make_unique<Shared>()) {
    Shared& sh = *shared_;
    Setup& s = sh.setup;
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
    plan_read_values(plan, &sh.state);
    plan_copy_nodes(plan, evaluation.model, &sh.state);
    sh.scratch.resize(threads < 1 ? 1 : threads);
    for (Scratch& x : sh.scratch) {
        sh.prepare(x);
    }
    sh.prepare(sh.own);
    // A thread the system refuses leaves the pieces to the others; without
    // any, submit evaluates each piece itself.
    for (Scratch& x : sh.scratch) {
        try {
            sh.workers.emplace_back([&sh, &x] { sh.work(x); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

EvalJobs::~EvalJobs() {
    shared_->stop();
}

void EvalJobs::submit(EvalPiece piece) {
    Shared& sh = *shared_;
    auto t = std::make_unique<Task>();
    t->start = sh.state;
    if (!sh.tasks.empty()) {
        // The rows before are not taken yet: a guess from their last rows.
        const std::string& before = sh.tasks.back()->piece.lines;
        t->before.lines = before.substr(last_lines(before, kWarmRows));
    }
    t->piece = std::move(piece);
    Task* task = t.get();
    sh.tasks.push_back(std::move(t));
    if (sh.workers.empty()) {
        evaluate(sh.setup, sh.scratch.front(), *task);
        task->done = true;
        return;
    }
    {
        std::lock_guard<std::mutex> l(sh.lock);
        sh.queue.push_back(task);
    }
    sh.work_came.notify_one();
}

std::size_t EvalJobs::pending() const {
    return shared_->tasks.size();
}

void EvalJobs::take(EvalPiece* piece, std::string* text, EvalStop* stop,
                    std::vector<EvalPiece>* rest) {
    Shared& sh = *shared_;
    const Setup& s = sh.setup;
    *stop = EvalStop{};
    rest->clear();
    if (sh.tasks.empty()) {
        *piece = EvalPiece{};
        return;
    }
    Task& t = *sh.tasks.front();
    {
        std::unique_lock<std::mutex> l(sh.lock);
        sh.work_done.wait(l, [&] { return t.done; });
    }
    // The start checked against the exact end of the rows before, and the
    // piece evaluated again from there where they differ.
    if (!same(t.start, sh.state)) {
        PlanState st = sh.state;
        Cursor c;
        c.row = t.piece.row;
        std::string again;
        std::size_t met = 0;
        RunOptions o;
        o.text = &again;
        o.meet = &t.kept;
        o.met = &met;
        const RunEnd how = run_lines(s, sh.own, t.piece, &c, &st, o);
        if (how == RunEnd::met) {
            again.append(t.text, t.kept[met].text, std::string::npos);
        } else {
            t.how = how;
            t.cursor = c;
            t.reason = sh.own.reason;
            t.end = std::move(st);
        }
        t.text = std::move(again);
    }
    if (t.how == RunEnd::model) {
        // The state before that row, exactly: the piece again up to it.
        PlanState st = sh.state;
        Cursor c;
        c.row = t.piece.row;
        RunOptions o;
        o.stop_at = t.cursor.pos;
        run_lines(s, sh.own, t.piece, &c, &st, o);
        sh.state = std::move(st);
    } else {
        sh.state = std::move(t.end);
    }
    text->append(t.text);
    *piece = std::move(t.piece);
    if (t.how == RunEnd::refused || t.how == RunEnd::model) {
        stop->kind = t.how == RunEnd::refused ? EvalStop::refused : EvalStop::model;
        stop->pos = t.cursor.pos;
        stop->row = t.cursor.row;
        stop->reason = t.reason;
        sh.stop();
        sh.tasks.pop_front();
        for (std::unique_ptr<Task>& later : sh.tasks) {
            rest->push_back(std::move(later->piece));
        }
        sh.tasks.clear();
        return;
    }
    sh.tasks.pop_front();
}

void EvalJobs::to_model() {
    const Setup& s = shared_->setup;
    const Plan& plan = *s.plan;
    const PlanState& st = shared_->state;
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
