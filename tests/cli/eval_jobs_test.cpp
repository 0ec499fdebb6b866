// The rows of eval's tables over threads (cli/eval_jobs.h) against the
// model's own steps, in the process, on generated projects: tables cut in
// small pieces, so that the threads' guesses of the state they start from
// are often wrong, rows whose step shows a message, refused rows, the
// trace. And the reading of a table's numbers against strtod.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cli/eval_csv.h"
#include "cli/eval_jobs.h"
#include "engine/evaluation.h"
#include "engine/generated_projects.h"
#include "engine/grade.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "support/recording_platform.h"

namespace {

using generated::Gen;

// The rows of the table one step each on the model, the way eval prints
// them ("%.6g" of the values); `first_box` the first row whose step showed
// a message (or failed), `refused` the first refused row, −1 for none.
struct Reference {
    std::string text;
    long first_box = -1;
    long refused = -1;
};

std::string row_text(Project* p, const std::vector<std::string_view>& fields, bool trace) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out.append(i ? "," : "").append(fields[i]);
    }
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind == VAR_OUTPUT) {
            char text[64];
            std::snprintf(text, sizeof text, "%.6g", v->lower_bound + v->value_index * v->step);
            out.append(",").append(text);
        }
    }
    out += '\n';
    for (const Variable* v : objlist_items<Variable>(trace ? p->variables : nullptr)) {
        if (v->kind < VAR_INPUT || v->kind > VAR_OUTPUT || v->eval_level < 0) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            out += std::string(v->name) + "." + m->name + "=" + std::to_string(m->grade) + "\n";
        }
    }
    return out;
}

// Steps the lines of `table` from line `from` on the model, appending what
// eval prints; stops at a failed step or a refused row (returned in *ref).
void model_steps(Project* p, RecordingPlatform& platform, const EvalCsvHeader& header,
                 const std::vector<std::string>& lines, std::size_t from, bool trace,
                 Reference* ref) {
    std::vector<std::string_view> fields(header.columns.size());
    std::vector<double> values(header.columns.size());
    std::string reason;
    for (std::size_t k = from; k < lines.size(); ++k) {
        if (eval_csv_blank(lines[k])) {
            continue;
        }
        if (!eval_csv_row(lines[k], header, fields.data(), values.data(), &reason)) {
            ref->refused = static_cast<long>(k);
            return;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            variable_value_to_index(header.columns[i], values[i]);
        }
        platform.boxes.clear();
        const bool ok = simulation_step(p);
        if ((!ok || !platform.boxes.empty()) && ref->first_box < 0) {
            ref->first_box = static_cast<long>(k);
        }
        if (!ok) {
            return;
        }
        ref->text += row_text(p, fields, trace);
    }
}

Project* make_project(std::uint32_t seed, bool grid) {
    Project* p = project_create();
    simulator_init(p);
    Gen g(seed);
    if (grid) {
        generated::random_grid_project(g, p);
    } else {
        generated::random_project(g, p);
    }
    // The command line has no windows.
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        v->window = nullptr;
    }
    return p;
}

// Rows of values around each input's range, now and then repeated for a
// while (the state outputs keep), blank, or (rarely) refused.
std::vector<std::string> make_table(std::mt19937& rng, const EvalCsvHeader& header, int rows) {
    std::vector<std::string> lines;
    std::uniform_real_distribution<double> unit(-0.1, 1.1);
    std::string last;
    while (static_cast<int>(lines.size()) < rows) {
        const unsigned pick = rng() % 100;
        if (pick < 15 && !last.empty()) {
            for (unsigned k = rng() % 30; k > 0; --k) {
                lines.push_back(last);
            }
            continue;
        }
        if (pick < 17) {
            lines.emplace_back(pick == 15 ? "" : " \r");
            continue;
        }
        std::string line;
        for (std::size_t i = 0; i < header.columns.size(); ++i) {
            const Variable* v = header.columns[i];
            char text[64];
            std::snprintf(text, sizeof text, "%.5g",
                          v->lower_bound + unit(rng) * (v->upper_bound - v->lower_bound));
            line.append(i ? "," : "").append(text);
        }
        if (rng() % 2000 == 0) {
            line += ",zu viel";
        }
        lines.push_back(line);
        last = line;
    }
    return lines;
}

bool jobs_possible(Project* p) {
    ProjectEvaluation* e = project_evaluation(p);
    const EvaluationOrder& order = current_order(*e, p);
    return !order.failed && order.wrong_kind.empty() && simulator_acceptrules(p);
}

TEST(EvalJobs, GivesWhatTheModelsStepsGiveOnGeneratedProjects) {
    RecordingPlatform platform;
    int compared = 0;
    int handed_over = 0;
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        const bool grid = seed % 2 == 0;
        const bool trace = seed % 3 == 0;
        Project* reference = make_project(seed, grid);
        Project* threaded = make_project(seed, grid);
        EvalCsvHeader header;
        std::string names;
        for (const Variable* v : objlist_items<Variable>(reference->variables)) {
            if (v->kind == VAR_INPUT) {
                names += (names.empty() ? "" : ",") + std::string(v->name);
            }
        }
        std::string error;
        EvalCsvHeader threaded_header;
        if (names.empty() || !jobs_possible(threaded) ||
            !eval_csv_header(names, reference, &header, &error) ||
            !eval_csv_header(names, threaded, &threaded_header, &error)) {
            project_free(reference);
            project_free(threaded);
            continue;
        }
        std::mt19937 rng(seed);
        const std::vector<std::string> lines = make_table(rng, header, 300);
        Reference want;
        model_steps(reference, platform, header, lines, 0, trace, &want);

        // The same table in pieces of 1 to 40 lines, up to nine ahead.
        Reference got;
        {
            EvalJobs jobs(threaded, threaded_header, false, trace, 4);
            std::size_t line = 0;
            while (true) {
                while (line < lines.size() && jobs.pending() < 1 + rng() % 9) {
                    EvalPiece piece;
                    piece.row = static_cast<long>(line);
                    for (std::size_t n = 1 + rng() % 40; n > 0 && line < lines.size(); --n) {
                        piece.lines += lines[line++] + "\n";
                    }
                    jobs.submit(std::move(piece));
                }
                if (jobs.pending() == 0) {
                    break;
                }
                EvalPiece piece;
                EvalStop stop;
                std::vector<EvalPiece> rest;
                jobs.take(&piece, &got.text, &stop, &rest);
                if (stop.kind == EvalStop::refused) {
                    got.refused = stop.row;
                    break;
                }
                if (stop.kind == EvalStop::model) {
                    // From here on the model's own steps, as eval goes on.
                    jobs.to_model();
                    got.first_box = stop.row;
                    Reference after;
                    model_steps(threaded, platform, threaded_header, lines,
                                static_cast<std::size_t>(stop.row), trace, &after);
                    EXPECT_EQ(after.first_box, stop.row) << "seed " << seed;
                    got.text += after.text;
                    got.refused = after.refused;
                    ++handed_over;
                    break;
                }
            }
        }
        ASSERT_EQ(got.refused, want.refused) << "seed " << seed;
        ASSERT_EQ(got.first_box, want.first_box) << "seed " << seed;
        ASSERT_EQ(got.text, want.text) << "seed " << seed;
        ++compared;
        project_free(reference);
        project_free(threaded);
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(handed_over, 0);
}

// The table's numbers read to the double strtod reads, bit for bit, in the
// common forms and around them.
TEST(EvalCsvNumbers, ReadAsStrtodReadsThem) {
    std::mt19937_64 rng(11);
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.000",
                                      "1",
                                      "007.50",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.1",
                                      "0.30000000000000004",
                                      "9007199254740993",
                                      "-12.375",
                                      "5.",
                                      ".5",
                                      "1e5",
                                      "1.5e-3",
                                      "+3",
                                      "0x1p3",
                                      "--1",
                                      "1.2.3",
                                      "-",
                                      ".",
                                      "1,5"};
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 17);
        std::string t = rng() % 2 ? "-" : "";
        const int point = static_cast<int>(rng() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) {
                t += '.';
            }
            t += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        char* end = nullptr;
        const double want = std::strtod(t.c_str(), &end);
        const bool valid = !t.empty() && *end == '\0' && t.find('x') == std::string::npos;
        double got = 0.0;
        const bool read = eval_parse_real(t, &got);
        if (t.find('x') != std::string::npos) {
            EXPECT_TRUE(read) << t;  // strtod's hexadecimal form
            continue;
        }
        ASSERT_EQ(read, valid) << t;
        if (read) {
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t;
        }
    }
}

}  // namespace
