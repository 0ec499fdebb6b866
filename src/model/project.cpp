#include "model/project.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/change_hub.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/message_box.h"

std::uint16_t grade_levels = kDefaultGradeLevels;

namespace {

std::int16_t modified = 0;
std::uint64_t revision = 1;
SaveHandler save_handler;
void (*evaluation_release)(ProjectEvaluation*) = nullptr;
ModifiedHook modified_hook;

void set_modified_flag(std::int16_t value) {
    // Every mark is heard (each one stands for an edit); a clear only when
    // there was something to clear.
    if (modified == value && value == 0) {
        return;
    }
    modified = value;
    if (modified_hook) {
        modified_hook();
    }
}

bool date_fixed = false;
CalendarDate fixed_date{};
bool format_fixed = false;
IntlDateFormat fixed_format{};

bool free_block(void* p) {
    return !p || mem_free(p) != 0;
}

// Null counts as success, which lets an interrupted teardown run again over fields it has already
// cleared.
bool destroy_list(ObjList* list) {
    return !list || objlist_destroy(list) != 0;
}

// The common walk of the kill routines: take each element, let `release`
// free what it owns, unlink it, start over, free it.
template <typename T, typename Release>
std::int16_t kill_list(ObjList* list, const char* out_of_memory, Release release) {
    if (!list) {
        return 1;
    }
    ObjIter* iter = objiter_create(list);
    if (!iter) {
        info_box("%s", out_of_memory);
        return 0;
    }
    std::int16_t result = 1;
    // The element is unlinked before its memory goes, so the list never holds a dangling pointer,
    // and the iterator restarts because its position belonged to the removed entry. When release
    // fails, the element stays linked and can be reached by a later call.
    while (void* element = objiter_next(iter)) {
        if (!release(static_cast<T*>(element))) {
            result = 0;
            break;
        }
        objlist_remove(list, element);
        objiter_reset(iter);
        if (!free_block(element)) {
            result = 0;
            break;
        }
    }
    objiter_free(iter);
    return result;
}

}  // namespace

Project* project_create() {
    project_touch();
    auto* p = static_cast<Project*>(mem_alloc(sizeof(Project)));
    if (!p) {
        return nullptr;
    }
    p->variables = objlist_create();
    p->rule_sets = objlist_create();
    p->hub = new (std::nothrow) ChangeHub(p);
    if (!p->variables || !p->rule_sets || !p->hub) {
        objlist_destroy(p->variables);
        objlist_destroy(p->rule_sets);
        delete p->hub;
        mem_free(p);
        return nullptr;
    }
    return p;
}

void project_free(Project* project) {
    if (project && KillProject(project)) {
        delete project->hub;
        if (project->evaluation && evaluation_release) {
            evaluation_release(project->evaluation);
        }
        mem_free(project);
    }
}

void set_sim_running(Project* project, bool running) {
    if (project) {
        project->sim_running = running ? 1 : 0;
        set_sim_locks(running);
    }
}

void set_evaluation_release(void (*release)(ProjectEvaluation*)) {
    evaluation_release = release;
}

std::int16_t project_new(Project* project, const char* description, const char* author,
                         const char* department) {
    if (!project || !KillProject(project)) {
        return 0;
    }
    // Reset as soon as the old project is gone, so it holds even when an allocation below fails.
    grade_levels = kDefaultGradeLevels;
    auto* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
    ObjList* variables = objlist_create();
    ObjList* rule_sets = objlist_create();
    // The three blocks are attached to the project only after all of them exist; on failure the
    // record stays as KillProject left it, with null info and null lists.
    if (!info || !variables || !rule_sets) {
        free_block(info);
        objlist_destroy(variables);
        objlist_destroy(rule_sets);
        return 0;
    }
    text_set(info->description, description, kDescriptionChars);
    text_set(info->author, author, kAuthorChars);
    text_set(info->department, department, kDepartmentChars);
    // One string serves both dates, so they cannot differ when midnight passes in between.
    const std::string today = today_string();
    text_set(info->start_date, today.c_str(), kDateChars);
    text_set(info->last_edit_date, today.c_str(), kDateChars);
    project->info = info;
    project->variables = variables;
    project->rule_sets = rule_sets;
    return 1;
}

std::int16_t project_set_file(Project* project, const char* path) {
    if (!project || !project->info || !path) {
        return 0;
    }
    const std::size_t length = std::strlen(path);
    // The name starts after the last separator; "/" at the very start is the
    // root directory.
    std::size_t name_start = 0;
    // The last separator wins: "/data/v1.2/pump.net" gives name_start 11, hence the directory
    // "/data/v1.2/" and the name "pump". A backslash as the very first character is not taken as a
    // separator.
    for (std::size_t i = 0; i < length; ++i) {
        if (path[i] == '/' || (path[i] == '\\' && i > 0)) {
            name_start = i + 1;
        }
    }
    // Only a "." inside the file name starts the extension.
    std::size_t name_end = length;
    // Runs backwards with i one past the character looked at, so the unsigned index cannot wrap
    // below zero. Stopping at name_start keeps the dot of "v1.2" from being taken for an
    // extension. A dot that opens the whole path is no extension either: ".net" stays as it is.
    for (std::size_t i = length; i > name_start; --i) {
        if (path[i - 1] == '.' && i - 1 > 0) {
            name_end = i - 1;
            break;
        }
    }
    std::string name(path + name_start, name_end - name_start);
    std::string directory(path, name_start);
    text_set(project->info->name, name.c_str(), kInfoNameChars);
    text_set(project->info->directory, directory.c_str(), kDirectoryChars);
    return 1;
}

void set_modified() {
    set_modified_flag(1);
    // Raised on every call, even when the flag was already set: each further edit must outdate the
    // engine's plan too.
    project_touch();
}

void project_touch() {
    ++revision;
}

void project_touch(Project* project) {
    if (project) {
        ++project->revision;
    } else {
        ++revision;
    }
}

std::uint64_t project_revision(const Project* project) {
    return revision + (project ? project->revision : 0);
}

std::int16_t get_modified() {
    return modified;
}

void clear_modified() {
    // Leaves the revision alone, since saving or loading state into the flag changes nothing a
    // simulation step computes.
    set_modified_flag(0);
}

void set_modified_hook(ModifiedHook hook) {
    modified_hook = std::move(hook);
}

void set_save_handler(SaveHandler handler) {
    save_handler = std::move(handler);
}

int ask_save(Window owner) {
    const int answer = message_box(owner, "Sollen eventuelle Änderungen gespeichert werden?",
                                   kAppTitle, MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer != IDYES) {
        return answer;
    }
    // A failed save is reported as a cancel, so that a caller about to discard the project stops
    // instead of losing the changes.
    return save_handler && save_handler() != 0 ? IDYES : IDCANCEL;
}

void today_set_date(const CalendarDate* date) {
    // The date is copied, so the caller's record need not outlive the call. After a null the old
    // copy remains but is no longer used.
    date_fixed = date != nullptr;
    if (date) {
        fixed_date = *date;
    }
}

void today_set_format(const IntlDateFormat* format) {
    format_fixed = format != nullptr;
    if (format) {
        fixed_format = *format;
    }
}

std::string format_date(const IntlDateFormat& format, const CalendarDate& date) {
    const char separator[2] = {format.separator, '\0'};
    int a = date.month;
    int b = date.day;
    int c = date.year;
    if (format.order == 1) {
        a = date.day;
        b = date.month;
    } else if (format.order == 2) {
        a = date.year;
        b = date.month;
        c = date.day;
    }
    char text[64];
    // Every field with its leading zeros: "05.03.1992", "1992-03-05".
    if (format.order == 2) {
        std::snprintf(text, sizeof text, "%04d%s%02d%s%02d", a, separator, b, separator, c);
    } else {
        std::snprintf(text, sizeof text, "%02d%s%02d%s%04d", a, separator, b, separator, c);
    }
    return text;
}

CalendarDate today_date() {
    if (date_fixed) {
        return fixed_date;
    }
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (end && *end == '\0' && seconds >= 0) {
            now = static_cast<std::time_t>(seconds);
        }
    }
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string today_string() {
    return format_date(format_fixed ? fixed_format : intl_date_format(), today_date());
}

std::int16_t KillProject(Project* project) {
    project_touch();
    if (!project) {
        return 1;
    }
    // Each pointer is cleared only once its part is gone, so a call repeated after a failure skips
    // the finished parts and resumes at the one that failed.
    bool ok = free_block(project->info);
    if (ok) {
        project->info = nullptr;
        ok = kill_varlistkill(project->variables) && destroy_list(project->variables);
    }
    if (ok) {
        project->variables = nullptr;
        // The variables are already freed here, so nodes may hold dangling member pointers;
        // releasing rule sets and nodes must not follow them.
        ok = kill_rulesetlistkill(project->rule_sets) && destroy_list(project->rule_sets);
    }
    if (ok) {
        project->rule_sets = nullptr;
        ok = free_block(project->extra_data);
    }
    if (!ok) {
        info_box("KillProject: Kann Project nicht loeschen\n");
        return 0;
    }
    project->extra_data = nullptr;
    project->extra_size = 0;
    return 1;
}

std::int16_t kill_varlistkill(ObjList* variables) {
    project_touch();
    return kill_list<Variable>(variables, "kill_varlistkill: out of memory\n", [](Variable* v) {
        // Members belong to the variable and are freed with their contents; output_of and input_of
        // only refer to rule sets, so just the lists go.
        if (!kill_memberlistkill(v->members) || !destroy_list(v->members)) {
            return false;
        }
        v->members = nullptr;
        const bool ok = destroy_list(v->output_of) && destroy_list(v->input_of);
        v->output_of = nullptr;
        v->input_of = nullptr;
        return ok;
    });
}

std::int16_t kill_memberlistkill(ObjList* members) {
    project_touch();
    return kill_list<Member>(members, "kill_memberlistkill: out of memory\n", [](Member* m) {
        if (!kill_mbfktkill(m->points) || !destroy_list(m->points)) {
            return false;
        }
        m->points = nullptr;
        if (!kill_mbfktkill(m->result_points) || !destroy_list(m->result_points)) {
            return false;
        }
        m->result_points = nullptr;
        // The sources are nodes owned by their rule sets; only the list itself is freed.
        const bool ok = destroy_list(m->sources);
        m->sources = nullptr;
        return ok;
    });
}

std::int16_t kill_mbfktkill(ObjList* points) {
    project_touch();
    return kill_list<MBPoint>(points, "kill_mbfktkill: out of memory\n",
                              [](MBPoint*) { return true; });
}

std::int16_t kill_rulesetlistkill(ObjList* rule_sets) {
    project_touch();
    return kill_list<RuleSet>(rule_sets, "kill_rulesetlistkill: out of memory\n", [](RuleSet* r) {
        // These lists name variables that the project owns, so their elements are left alone,
        // while the nodes below are freed in full.
        if (!destroy_list(r->inputs) || !destroy_list(r->outputs)) {
            return false;
        }
        r->inputs = nullptr;
        r->outputs = nullptr;
        if (!kill_fuzzyoplistkill(r->nodes) || !destroy_list(r->nodes)) {
            return false;
        }
        r->nodes = nullptr;
        if (r->aux && !objlist_destroy_all(r->aux)) {
            return false;
        }
        r->aux = nullptr;
        if (!free_block(r->text)) {
            return false;
        }
        r->text = nullptr;
        r->text_size = 0;
        return true;
    });
}

std::int16_t kill_fuzzyoplistkill(ObjList* nodes) {
    project_touch();
    return kill_list<FuzzyOp>(nodes, "kill_fuzzyoplistkill: out of memory\n", [](FuzzyOp* n) {
        // The edges lead to nodes of the same kind that this walk may already have freed, so only
        // the edge lists are destroyed and no neighbour is read.
        const bool ok = destroy_list(n->inputs) && destroy_list(n->outputs);
        n->inputs = nullptr;
        n->outputs = nullptr;
        return ok;
    });
}
