#pragma once
// A simulation run through channels: the variables with data source
// "Extern" exchange their values with their channel libraries.
//
//   start          every such variable's channel is opened (open_channel);
//   before a step  each input (kind VAR_INPUT) reads its value ("DLLRead")
//                  into value_index, in place of the generator's value;
//   after a step   each output (kind VAR_OUTPUT) writes its value
//                  ("DLLWrite");
//   end            every channel is closed ("DLLClose") and its library
//                  unloaded.
// Values are in the variable's units. A variable of another kind keeps its
// channel open for the run and exchanges nothing.
//
// Every failure shows its message (no context header) and leaves the run
// for the caller to end with channel_run_end.

#include <atomic>
#include <string>
#include <vector>

struct ObjList;
struct Project;
struct Variable;

// What a library is being asked for.
enum class ChannelCallKind : int { none, open, read, write, close };

// The library call a run is making, noted before and cleared after each
// one, for a watcher outside the calling code (channels/channel_process.h:
// another process sharing the memory). Lock-free, so it works in memory
// shared between processes.
struct ChannelCall {
    std::atomic<const Variable*> variable{nullptr};  // null between calls
    std::atomic<ChannelCallKind> kind{ChannelCallKind::none};
};

struct ChannelRun {
    std::vector<Variable*> open;     // every variable whose channel is open, project order
    std::vector<Variable*> inputs;   // of those, the ones read before each step
    std::vector<Variable*> outputs;  // the ones written after each step
    ChannelCall* call = nullptr;     // where each library call is noted; none when null
};

// Opens the channels of the project's external variables in project order,
// loading only libraries of `registry` (see open_channel). Fails at the
// first variable whose channel does not open, and with code 64 for an input
// whose library has no "DLLRead" or an output whose library has no
// "DLLWrite"; the channels opened so far are closed again and `run` is
// empty. A project without external variables starts an empty run.
// `base` is the project file's folder, for libraries named relative to it.
bool channel_run_start(ChannelRun* run, Project* project, const ObjList* registry,
                       const std::string& base = "");

// Reads every input of the run. A channel that answers 0 fails (code 2:
// "Fehler beim Lesen des Kanals %s\nin DLL %s."), and so does a value that
// is no finite number (code 58, the variable's name); a value outside the
// variable's bounds is clamped to the nearest grid point. The inputs after
// a failing one are not read.
bool channel_run_read(ChannelRun* run);

// Writes the current value of every output of the run; a channel that
// answers 0 fails (code 2: "Fehler beim Schreiben des Kanals %s\nin DLL
// %s.") and the later outputs are not written.
bool channel_run_write(ChannelRun* run);

// Closes every channel of the run and empties it; an empty run does
// nothing.
void channel_run_end(ChannelRun* run);

// Closes the channel of one variable of the run (one that goes away while
// the run lasts) and takes it out of the run.
void channel_run_forget(ChannelRun* run, const Variable* variable);
