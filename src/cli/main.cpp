// orbweaver-cli: the headless tool on the core. Exit status 0 on success,
// 1 when a file cannot be read or written or a step fails, 2 for a usage
// error.

#include <CLI/CLI.hpp>

#include "cli/commands.h"

int& cli_exit_status() {
    static int status = 0;
    return status;
}

int main(int argc, char** argv) {
    CLI::App app{"Orbweaver command-line tool: inspect, evaluate and convert fuzzy projects"};
    app.require_subcommand(1);
    add_info_commands(app);
    add_eval_command(app);
    add_rules_commands(app);
    add_fcl_commands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return cli_exit_status();
}
