// orbweaver-cli dll and source: the channel libraries of the settings file
// and the data sources of a project's variables, as "DLL Verwaltung" and
// "Datenquelle" set them.
//
//   dll list                  the registered libraries, one a line
//   dll add PATH              registers a library (an absolute path)
//   dll remove PATH           takes a library out of the registry
//   source IN.fp VAR (--extern LIB CHANNEL | --intern) OUT.fp
//
// LIB is a registered library, by its absolute path or by a path relative
// to OUT's folder (the project then names it so, and a run resolves it from
// the project file's folder).
// The registry is the workbench's settings file
// ($XDG_CONFIG_HOME/orbweaver/orbweaver.ini). Exit status 1 for a refusal
// (the dialog's message) or a file that cannot be read or written.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channels/channel_assign.h"
#include "channels/channel_library.h"
#include "channels/channel_registry.h"
#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "foundation/errors.h"
#include "foundation/profile_file.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    cli_exit_status() = 1;
}

// The registered libraries; false (reported) when the settings file is
// there but cannot be read.
bool read_entries(std::vector<std::string>* entries) {
    const std::string path = profile_user_settings_path();
    const FileStatus status = channel_registry_read(path, entries);
    if (status != FileStatus::ok) {
        fail(path + ": cannot be read: " + file_status_text(status));
        return false;
    }
    return true;
}

bool write_entries(const std::vector<std::string>& entries) {
    const std::string path = profile_user_settings_path();
    return cli_written(path, channel_registry_write(path, entries));
}

void run_dll_list() {
    std::vector<std::string> entries;
    if (read_entries(&entries)) {
        for (const std::string& e : entries) {
            std::printf("%s\n", e.c_str());
        }
    }
}

void run_dll_add(const std::string& path) {
    std::vector<std::string> entries;
    if (!read_entries(&entries)) {
        return;
    }
    std::string entry;
    std::string reason;
    const std::int16_t code = channel_registry_add_check(path, entries, &entry, &reason);
    switch (code) {
        case 0:
            entries.push_back(entry);
            if (write_entries(entries)) {
                std::printf("%s\n", entry.c_str());
            }
            return;
        case kErrWrongExtension:
            fail(error_text(code, ERR_CTX_NONE, "so"));
            return;
        case kErrRegistered:
            fail(error_text(code, ERR_CTX_NONE, entry.c_str()));
            return;
        case kErrDllOpen:
            fail(error_text(code, ERR_CTX_NONE, entry.c_str()) + reason);
            return;
        default:
            fail(error_text(code, ERR_CTX_NONE, path.c_str()));
            return;
    }
}

void run_dll_remove(const std::string& path) {
    std::vector<std::string> entries;
    if (!read_entries(&entries)) {
        return;
    }
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (channel_path_equal(*it, path)) {
            entries.erase(it);
            write_entries(entries);
            return;
        }
    }
    fail("Die DLL " + path + " ist nicht registriert.");
}

struct SourceOptions {
    std::string in;
    std::string variable;
    std::vector<std::string> external;  // LIB CHANNEL
    bool internal = false;
    std::string out;
};

// The channel the user named, by its name or its number in the library's
// table; empty when the library offers no such channel.
std::string channel_of(const std::string& library, const std::string& wanted) {
    for (const ChannelEntry& entry : list_channels(library.c_str())) {
        if (entry.name == wanted || std::to_string(entry.number) == wanted) {
            return entry.name;
        }
    }
    return "";
}

void run_source(const SourceOptions& options) {
    CliProject project;
    if (!project || !cli_load_project(options.in, project.get())) {
        return;
    }
    Variable* variable = variable_find(project->variables, options.variable.c_str());
    if (!variable) {
        fail("Die Variable \"" + options.variable + "\" gibt es nicht.");
        return;
    }
    if (options.internal) {
        data_source_assign(variable, false, variable->dll_name, variable->channel_name);
    } else {
        std::vector<std::string> entries;
        if (!read_entries(&entries)) {
            return;
        }
        const std::unique_ptr<ObjList, void (*)(ObjList*)> registry(
            channel_registry_create(entries), [](ObjList* list) { objlist_destroy_all(list); });
        // A library named relative to the project written is looked up
        // from its folder, and the project keeps the relative name.
        const std::string& name = options.external[0];
        const std::string base = std::filesystem::absolute(options.out).parent_path().string();
        const char* entry = channel_registry_entry_for(registry.get(), name.c_str(), base);
        if (!entry) {
            fail("Die DLL " + name +
                 " ist nicht registriert (\"DLL Verwaltung\" im Menü \"Optionen\", oder "
                 "orbweaver-cli dll add).");
            return;
        }
        const std::string channel = channel_of(entry, options.external[1]);
        if (channel.empty()) {
            fail("Die DLL " + std::string(entry) + " hat keinen Kanal \"" + options.external[1] +
                 "\".");
            return;
        }
        data_source_assign(variable, true, name[0] == '/' ? std::string(entry) : name, channel,
                           entry);
    }
    cli_save_project(project.get(), options.out);
}

}  // namespace

void add_channel_commands(CLI::App& app) {
    CLI::App* dll = app.add_subcommand("dll", "List, register or remove channel libraries");
    dll->require_subcommand(1);
    dll->add_subcommand("list", "The registered libraries")->callback(run_dll_list);
    auto add_path = std::make_shared<std::string>();
    CLI::App* add = dll->add_subcommand("add", "Register a channel library");
    add->add_option("path", *add_path, "Absolute path of the library (.so)")->required();
    add->callback([add_path] { run_dll_add(*add_path); });
    auto remove_path = std::make_shared<std::string>();
    CLI::App* remove = dll->add_subcommand("remove", "Take a library out of the registry");
    remove->add_option("path", *remove_path, "The library's registered path")->required();
    remove->callback([remove_path] { run_dll_remove(*remove_path); });

    auto options = std::make_shared<SourceOptions>();
    CLI::App* source =
        app.add_subcommand("source", "Set the data source of a variable and write the project");
    source->add_option("in", options->in, "Project file to read (.fp)")->required();
    source->add_option("variable", options->variable, "Name of the variable")->required();
    CLI::Option* ext = source
                           ->add_option("--extern", options->external,
                                        "A registered library and its channel (name or number)")
                           ->expected(2);
    CLI::Option* in = source->add_flag("--intern", options->internal,
                                       "Values from the data generator (keeps the channel named)");
    ext->excludes(in);
    source->add_option("out", options->out, "Project file to write (.fp)")->required();
    source->callback([options] {
        if (options->external.empty() && !options->internal) {
            fail("source: either --extern LIB CHANNEL or --intern");
            cli_exit_status() = 2;
            return;
        }
        run_source(*options);
    });
}
