#pragma once
// Loading and saving projects for the subcommands of orbweaver-cli. On a
// failure these print the file's name and the text the workbench's error
// display would show ("FILE: Fehler beim Laden:\n\n..." or "FILE: Fehler
// beim Speichern:\n\n...") on stderr and set the exit status to 1; the
// caller just returns.

#include <string>

struct Project;

// Reads the file at `path` into `project`, tearing the old contents down
// first. On failure the partly read project is torn down again, so the
// project is empty.
bool cli_load_project(const std::string& path, Project* project);

// Writes `project` to `path` (the old file stays untouched on failure).
bool cli_save_project(const Project* project, const std::string& path);

// Prints a failure in the error display's words: "FILE: " when a file is
// given, the header of `context` (ERR_CTX_...) and the message of `code`,
// on stderr, and sets the exit status to 1.
void cli_print_error(int code, int context, const std::string& file = "");

// One project record for the life of a command; freed with everything it
// owns when the command ends.
class CliProject {
  public:
    CliProject();
    ~CliProject();
    CliProject(const CliProject&) = delete;
    CliProject& operator=(const CliProject&) = delete;

    Project* get() const { return project_; }
    Project* operator->() const { return project_; }
    // Null only when memory ran out at start.
    explicit operator bool() const { return project_ != nullptr; }

  private:
    Project* project_;
};
