// orbweaver-cli: the headless tool on the core. Exit status 0 on success,
// 1 when a file cannot be read or written or a step fails, 2 for a usage
// error.

#include <csignal>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli/commands.h"

int& cli_exit_status() {
    static int status = 0;
    return status;
}

namespace {

// The commands, in the order they were added.
std::string command_list(const CLI::App& app) {
    std::string list;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        list += (list.empty() ? "" : ", ") + sub->get_name();
    }
    return list;
}

// CLI11 takes an unknown word for a stray argument and only says that a
// subcommand is required: name it and list what there is.
bool known_command(const CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        return true;
    }
    const std::string word = argv[1];
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->check_name(word)) {
            return true;
        }
    }
    std::fprintf(stderr, "orbweaver-cli: unknown command \"%s\"; the commands are: %s\n",
                 word.c_str(), command_list(app).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) fails the write with EFBIG, which the
    // safe writer reports, instead of killing the program half-way.
    signal(SIGXFSZ, SIG_IGN);
    CLI::App app{"Orbweaver command-line tool: inspect, evaluate and convert fuzzy projects"};
    app.require_subcommand(1);
    add_info_commands(app);
    add_build_command(app);
    add_eval_command(app);
    add_rules_commands(app);
    add_fcl_commands(app);
    add_fis_commands(app);
    add_c_source_command(app);
    add_run_command(app);
    add_channel_commands(app);
    add_check_command(app);
    add_surface_command(app);
    add_activity_command(app);
    if (!known_command(app, argc, argv)) {
        return 2;
    }
    // The core throws nothing; this is the last guard for the standard
    // library the commands use (memory above all), so the tool ends with a
    // message and status 1 instead of an abort.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        if (code != 0 && argc < 2) {
            std::fprintf(stderr, "The commands are: %s\n", command_list(app).c_str());
        }
        return code == 0 ? 0 : 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orbweaver-cli: out of memory\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbweaver-cli: %s\n", e.what());
        return 1;
    }
    return cli_exit_status();
}
