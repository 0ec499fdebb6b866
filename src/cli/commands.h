#pragma once
// The subcommands of orbweaver-cli. Each adds itself to the application;
// its callback sets the exit status through cli_exit_status().

#include <CLI/CLI.hpp>

// The exit status the program ends with once CLI11 has run a callback.
int& cli_exit_status();

void add_info_commands(CLI::App& app);     // info, convert
void add_build_command(CLI::App& app);     // build
void add_eval_command(CLI::App& app);      // eval
void add_rules_commands(CLI::App& app);    // rules, set-rules
void add_fcl_commands(CLI::App& app);      // import-fcl, export-fcl
void add_fis_commands(CLI::App& app);      // import-fis, export-fis
void add_c_source_command(CLI::App& app);  // export-c
void add_run_command(CLI::App& app);       // run
void add_channel_commands(CLI::App& app);  // dll, source
void add_check_command(CLI::App& app);     // check
void add_surface_command(CLI::App& app);   // surface
void add_activity_command(CLI::App& app);  // activity
