// Editing big rule sets as text: generating the text of a rule set and
// applying it again (what set-rules and the text window's "Übernehmen" do),
// and importing the controller as FCL (import-fcl), on the controllers of
// controllers.h with four and five inputs (2 401 and 16 807 rules); and the
// same through the command line, whole processes from reading the files to
// writing the project.
//
// `bench_ruletext --write-projects DIR` writes the two controllers as
// DIR/large4.fp and DIR/large5.fp, for the scripts that time the command
// line on them (scripts/bench_eval_csv.sh), and times nothing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controllers.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/project_file.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_generate.h"

namespace {

using bench::Controller;

RuleSet* rules_of(const Controller& c) {
    return static_cast<RuleSet*>(c.project->rule_sets->head->data);
}

void BM_rule_text_generate(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    for (auto _ : state) {
        ruletext_generate_text(rules_of(c), &text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["rules"] = static_cast<double>(objlist_count(rules_of(c)->nodes));
}

void BM_rule_text_apply(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    ruletext_generate_text(rules_of(c), &text);
    for (auto _ : state) {
        if (!ruletext_apply(rules_of(c), text.c_str())) {
            state.SkipWithError("the text was refused");
            break;
        }
    }
}

// The controller as FCL; false (the benchmark skipped) when it cannot be.
bool controller_fcl(const Controller& c, benchmark::State& state, std::string* text) {
    std::string error;
    std::vector<std::string> warnings;
    if (!fcl_export(c.project, text, &error, &warnings)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_fcl_import(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    if (!controller_fcl(c, state, &text)) {
        return;
    }
    for (auto _ : state) {
        Project* p = project_create();
        FclDiag diag{};
        std::vector<FclDiag> notes;
        if (!fcl_import(text, 256, p, &diag, &notes)) {
            state.SkipWithError("the FCL was refused");
        }
        project_free(p);
    }
}

// A folder of its own below the temporary folder, removed with it.
struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orb-bench-ruletext-" + std::to_string(getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void put_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// orbweaver-cli with `args`, its output dropped; its exit status.
int run_cli(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ORB_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// set-rules IN.fp rules TEXT OUT.fp: the rule set's own text applied again.
void BM_cli_set_rules(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    TempDir dir;
    const std::string in = (dir.path / "in.fp").string();
    const std::string text_file = (dir.path / "rules.txt").string();
    const std::string out = (dir.path / "out.fp").string();
    std::string text;
    ruletext_generate_text(rules_of(c), &text);
    put_file(text_file, text);
    if (project_write(c.project, in.c_str()) != 1) {
        state.SkipWithError("the project was not written");
        return;
    }
    for (auto _ : state) {
        if (run_cli({"set-rules", in, "rules", text_file, out}) != 0) {
            state.SkipWithError("set-rules failed");
            break;
        }
    }
    state.counters["rules"] = static_cast<double>(state.range(0) == 4 ? 2401 : 16807);
}

// import-fcl IN.fcl OUT.fp of the controller's FCL.
void BM_cli_import_fcl(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    TempDir dir;
    const std::string fcl = (dir.path / "in.fcl").string();
    const std::string out = (dir.path / "out.fp").string();
    std::string text;
    if (!controller_fcl(c, state, &text)) {
        return;
    }
    put_file(fcl, text);
    for (auto _ : state) {
        if (run_cli({"import-fcl", fcl, out}) != 0) {
            state.SkipWithError("import-fcl failed");
            break;
        }
    }
}

BENCHMARK(BM_rule_text_generate)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rule_text_apply)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_fcl_import)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_cli_set_rules)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_cli_import_fcl)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Writes the controllers of four and five inputs into `dir`.
int write_projects(const std::filesystem::path& dir) {
    for (int inputs : {4, 5}) {
        Controller c(inputs, 256, false);
        const std::string path = (dir / ("large" + std::to_string(inputs) + ".fp")).string();
        if (project_write(c.project, path.c_str()) != 1) {
            std::fprintf(stderr, "%s: not written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-projects") == 0) {
        return write_projects(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
