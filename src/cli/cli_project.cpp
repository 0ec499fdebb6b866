/*
 * Loads, saves and owns the project a command works on, and reports failures on stderr in the
 * error table's words. Loading and saving run the project code under a QuietPlatform, then fetch
 * the reason it recorded and print that themselves.
 */
#include "cli/cli_project.h"

#include <cstdio>

#include "cli/commands.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"

void cli_print_error(int code, int context, const std::string& file) {
    const std::string text =
        error_text(static_cast<std::int16_t>(code), static_cast<std::int16_t>(context));
    // Without a file name the separator goes too, so the line starts with the message itself.
    std::fprintf(stderr, "%s%s%s\n", file.c_str(), file.empty() ? "" : ": ", text.c_str());
    cli_exit_status() = 1;
}

bool cli_load_project(const std::string& path, Project* project) {
    std::int16_t ok = 0;
    {
        QuietPlatform quiet;  // the command prints the failure itself
        KillProject(project);
        clear_modified();
        ok = project_read(project, path.c_str());
        if (!ok) {
            KillProject(project);
        }
    }
    // The QuietPlatform ended with the block above, so it covers the read and the teardown but not
    // this report.
    if (!ok) {
        cli_print_error(project_read_reason(), ERR_CTX_LOAD, path);
        return false;
    }
    return true;
}

bool cli_save_project(const Project* project, const std::string& path) {
    std::int16_t ok = 0;
    {
        QuietPlatform quiet;  // the command prints the failure itself
        ok = project_write(project, path.c_str());
    }
    if (!ok) {
        cli_print_error(project_write_error(), ERR_CTX_SAVE, path);
        return false;
    }
    return true;
}

// A constructor has no result to return, so a failed creation is printed here and the command must
// test the object before using it.
CliProject::CliProject() : project_(project_create()) {
    if (!project_) {
        cli_print_error(kErrMemory, ERR_CTX_NONE);
    }
}

CliProject::~CliProject() {
    project_free(project_);
}
