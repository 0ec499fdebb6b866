// orbweaver-cli run: a simulation run through the project's channels.
//
//   run PROJECT.fp --steps N [--csv OUT] [--channel-timeout SECONDS]
//
// Every variable with data source "Extern" goes through its channel, from
// the channel libraries registered in the workbench's settings file only:
// inputs are read before each step, outputs written after it. Other inputs
// keep the value the project holds. The inputs and final outputs are
// recorded after every step; --csv writes them (steps from 0) to OUT, and
// the values after the last step are printed as NAME=VALUE lines. Exit
// status 1 when the project cannot be read, a channel does not open or
// fails, a step fails or OUT cannot be written.
//
// The libraries are called in a child process (channels/channel_process.h):
// one that crashes, or does not answer within the time-out, ends the run
// with a message naming it, its channel and the step. A run that ends early
// still writes what it recorded to OUT.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channels/channel_process.h"
#include "channels/channel_registry.h"
#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "engine/simulator.h"
#include "engine/trace_history.h"
#include "foundation/objlist.h"
#include "foundation/profile_file.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

// Far more than a run from the command line needs (a million steps take
// seconds), few enough that a typing error does not run for days.
constexpr long long kMaxSteps = 1000000000;

struct RunOptions {
    std::string project;
    long long steps = 0;
    std::string csv;
    double timeout = kChannelTimeoutDefault;
};

// The registry of the settings file; a file that is there but cannot be
// read registers nothing, with a warning.
ObjList* read_registry() {
    const std::string path = profile_user_settings_path();
    std::vector<std::string> paths;
    const FileStatus status = channel_registry_read(path, &paths);
    if (status != FileStatus::ok) {
        std::fprintf(stderr, "run: %s: %s; no channel library is registered\n", path.c_str(),
                     file_status_text(status));
    }
    return channel_registry_create(paths);
}

// The steps; false when a channel or a step failed (its message is out).
bool run_steps(Project* project, ChannelProcess* channels, TraceHistory* history, long long steps) {
    for (long long i = 0; i < steps; ++i) {
        const auto step = static_cast<std::uint64_t>(i);
        if (!channel_process_read(channels, step)) {
            return false;
        }
        if (!simulation_step(project)) {
            std::fprintf(stderr, "run: step %lld failed\n", i);
            return false;
        }
        if (!channel_process_write(channels, step)) {
            return false;
        }
        trace_history_record(*history);
    }
    return true;
}

int run(const RunOptions& options) {
    CliProject project;
    if (!project || !cli_load_project(options.project, project.get())) {
        return cli_exit_status() = 1;
    }
    const std::unique_ptr<ObjList, void (*)(ObjList*)> registry(
        read_registry(), [](ObjList* list) { objlist_destroy_all(list); });
    simulator_init(project.get());
    ChannelProcess channels;
    TraceHistory history;
    // Libraries may be named relative to the project file's folder.
    const std::string base = std::filesystem::absolute(options.project).parent_path().string();
    const bool started =
        channel_process_start(&channels, project.get(), registry.get(), base, options.timeout);
    if (started && channels.pid < 0) {
        // Open loop on the generator's values: say so, the user may have
        // meant a closed one.
        std::fprintf(stderr,
                     "Das Projekt hat keine Variable mit Datenquelle \"Extern\": es läuft ohne "
                     "Kanäle.\n");
    }
    bool ok = started;
    if (started) {
        trace_add_recorded(history, project.get());
        ok = run_steps(project.get(), &channels, &history, options.steps);
    }
    ok = channel_process_end(&channels, history.steps) && ok;
    simulator_shutdown(project.get());
    // What was recorded stays, also when the run ended early.
    if (started && !options.csv.empty() &&
        !cli_written(options.csv, trace_history_save_csv(history, options.csv.c_str()))) {
        return cli_exit_status() = 1;
    }
    if (!ok) {
        return cli_exit_status() = 1;
    }
    for (const Trace& trace : history.traces) {
        char value[64];
        std::snprintf(value, sizeof value, "%.6g", variable_index_to_value(trace.variable));
        std::printf("%s=%s\n", trace.variable->name, value);
    }
    return cli_exit_status() = 0;
}

}  // namespace

void add_run_command(CLI::App& app) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* cmd =
        app.add_subcommand("run", "Run simulation steps through the project's channel plug-ins");
    cmd->add_option("project", options->project, "Project file (.fp)")->required();
    cmd->add_option("--steps", options->steps, "Number of steps (1 to 1000000000)")
        ->required()
        ->check(CLI::Range(1LL, kMaxSteps));
    cmd->add_option("--csv", options->csv, "Write the recorded inputs and outputs to this file");
    cmd->add_option("--channel-timeout", options->timeout,
                    "Seconds a channel library may take for one call before the run is ended "
                    "(default 10)")
        ->check(CLI::Range(0.001, 86400.0));
    cmd->callback([options]() { run(*options); });
}
