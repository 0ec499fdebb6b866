#pragma once
// The one project of the application, its description block, the
// project-wide state and the teardown.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/objlist.h"
#include "model/text.h"
#include "platform/intl.h"
#include "platform/window.h"

class ChangeHub;

// Character limits of the description block.
constexpr std::size_t kInfoNameChars = 79;
constexpr std::size_t kDirectoryChars = 96;
constexpr std::size_t kDescriptionChars = 239;
constexpr std::size_t kAuthorChars = 79;
constexpr std::size_t kDepartmentChars = 79;
constexpr std::size_t kDateChars = 10;

struct ProjectEvaluation;

struct ProjectInfo {
    char name[text_field_bytes(kInfoNameChars)];
    char directory[text_field_bytes(kDirectoryChars)];
    char description[text_field_bytes(kDescriptionChars)];
    char author[text_field_bytes(kAuthorChars)];
    char department[text_field_bytes(kDepartmentChars)];
    char start_date[text_field_bytes(kDateChars)];
    char last_edit_date[text_field_bytes(kDateChars)];
};

struct Project {
    ProjectInfo* info;   // null while no project is loaded or started
    ObjList* variables;  // Variable*, owned
    ObjList* rule_sets;  // RuleSet*, owned
    std::uint32_t reserved;
    Window rule_net_window;
    std::uint16_t extra_size;
    void* extra_data;  // trailing block of the project file, owned, or null
    ChangeHub* hub;    // what changed in the project is announced here, owned
    // The engine's state of this project (engine/evaluation.h: its order and
    // compiled plan), made by the engine on first use, freed with the record.
    ProjectEvaluation* evaluation;
    // 1 while a simulation runs on the project (set_sim_running); closing
    // the frame and some edits are refused meanwhile.
    std::int16_t sim_running;
    // This project's own part of its change counter (project_revision).
    std::uint64_t revision;
};

// Starts or ends a run on the project: the run flag and the locks
// (set_sim_locks) go together, so that while a run steps on the project the
// editors refuse what would pull the model from under it. Nothing for
// null.
void set_sim_running(Project* project, bool running);

// Set by the engine when it makes a project's evaluation state: frees one.
// project_free calls it (the model does not know the engine's types).
void set_evaluation_release(void (*release)(ProjectEvaluation*));

// Number of grade steps the engine works with (S = grade_levels - 1): 256 at
// start and for every new project; a project file may set another.
// Process-wide on purpose: it is the scale of the whole workbench, and the
// operator routines and the grade arithmetic (grade.h, operators.h) read it
// without a project at hand; the reader and "Neues Projekt" set it as the
// project changes, so it always stands for the one loaded project.
extern std::uint16_t grade_levels;
constexpr std::uint16_t kDefaultGradeLevels = 256;

// A project with info null and two empty lists; null on exhaustion.
Project* project_create();
// Tears the project down (KillProject) and frees the record itself.
void project_free(Project* project);

// The model side of "Neues Projekt": tears the old project down, sets
// grade_levels to 256 and gives the project a fresh ProjectInfo (empty name
// and directory, the given texts, both dates today_string()) and new empty
// lists. Null texts count as empty. 1 on success; 0 when the teardown or an
// allocation failed (info then stays null).
std::int16_t project_new(Project* project, const char* description, const char* author,
                         const char* department);

// Takes name and directory from a full path: the extension after the last
// "." is cut, the part after the last "/" or "\" is the name, the path up to
// and including that separator the directory. 1 done, 0 no info or no path.
std::int16_t project_set_file(Project* project, const char* path);

// The project-wide modified flag. Editors call set_modified after every
// change; the file reader and Save clear it.
void set_modified();
std::int16_t get_modified();
void clear_modified();

// Called whenever the modified flag is set, by every edit (also when it was
// set already), and when it is cleared after being set. The frame shows the
// flag in its title and announces it on the project's hub. Null: nobody
// listens.
using ModifiedHook = std::function<void()>;
void set_modified_hook(ModifiedHook hook);

// A project's change counter. Every model operation that can change what a
// simulation step computes (records, links, points, weights, gammas,
// resolutions, methods) raises it, and so does set_modified; the engine
// keeps a project's order and compiled plan only while it stands still.
// Code that writes such a field directly (an editor moving a point, a test
// building a project by hand) calls project_touch afterwards.
// Node, member and variable operations do not know their project: they
// raise the epoch every project's counter includes (project_touch()).
// Code that knows the project raises only its counter
// (project_touch(project)).
void project_touch();
void project_touch(Project* project);
// The project's own count plus the common epoch: it rises whenever either
// does.
std::uint64_t project_revision(const Project* project);

// The frame's Save command, registered by the frame: nonzero on success.
using SaveHandler = std::function<int()>;
void set_save_handler(SaveHandler handler);

// "Sollen eventuelle Änderungen gespeichert werden?" with Yes/No/Cancel.
// No and Cancel come back as they are; Yes runs the save handler and gives
// IDYES when it succeeded, else IDCANCEL (also when no handler is set).
int ask_save(Window owner);

// A calendar date; tests fix "today" with it.
struct CalendarDate {
    int year;
    int month;
    int day;
};
// Fix today's date / the date format for tests; null goes back to the clock
// and to intl_date_format().
void today_set_date(const CalendarDate* date);
void today_set_format(const IntlDateFormat* format);
// Day, month and year with their leading zeros ("05.03.1992") in the order
// of the format (0 month/day/year, 1 day/month/year, 2 year/month/day;
// other orders as 0).
std::string format_date(const IntlDateFormat& format, const CalendarDate& date);
// Today in the user's format.
// Today's date: the fixed one (today_set_date), else the date of
// SOURCE_DATE_EPOCH when it is set (reproducible output), else the clock's.
CalendarDate today_date();
std::string today_string();

// Frees everything the project owns (info, variables, rule sets, extra data)
// and leaves the record for reuse. 1 on success (also for null); on a
// failure the teardown stops where it is, "KillProject: Kann Project nicht
// loeschen\n" is shown and the result is 0.
std::int16_t KillProject(Project* project);

// The list-freeing routines: each frees every element of its list with what
// the element owns and leaves the list empty (not destroyed). 1 on success,
// 0 on failure (with its diagnostic text).
std::int16_t kill_varlistkill(ObjList* variables);
std::int16_t kill_memberlistkill(ObjList* members);
std::int16_t kill_mbfktkill(ObjList* points);
std::int16_t kill_rulesetlistkill(ObjList* rule_sets);
std::int16_t kill_fuzzyoplistkill(ObjList* nodes);
