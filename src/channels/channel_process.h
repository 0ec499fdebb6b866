#pragma once
// A run through channels (channel_run.h) whose library calls are made in a
// child process, so that a library that crashes or hangs cannot take the
// caller with it: the run ends with a message naming the library, the
// channel and the step, and the caller keeps what it recorded.
//
// The child is a copy of the caller made when the run starts; it opens the
// channels, and for every read or write gets the values over a socket and
// answers with its result. The messages of channel_run (a channel that
// answers 0, a value that is no number) come from the child, on the
// standard error it shares. A call that takes longer than the time-out is
// taken for a hang: the child is killed.
//
// POSIX; meant for a single-threaded caller (the command-line run).

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>

struct ChannelCall;
struct ObjList;
struct Project;
struct Variable;

// The time-out of a library call unless the caller chooses one, seconds.
constexpr double kChannelTimeoutDefault = 10.0;

struct ChannelProcess {
    pid_t pid = -1;               // the child; -1 when there is none
    int socket = -1;              // the caller's end of the socket
    ChannelCall* call = nullptr;  // the call the child is in, in shared memory
    double timeout = kChannelTimeoutDefault;
    std::vector<Variable*> inputs;   // the external inputs, project order
    std::vector<Variable*> outputs;  // the external outputs, project order
};

// Starts the child, which opens every channel of the project as
// channel_run_start does (libraries named relative to `base`). A project without external variables
// starts no child and exchanges nothing. False (the child ended, its message or the crash's
// printed) when a channel does not open.
bool channel_process_start(ChannelProcess* run, Project* project, const ObjList* registry,
                           const std::string& base, double timeout);

// Reads every external input before step `step` (value_index as
// channel_run_read sets it); false when a channel fails, crashes or hangs.
bool channel_process_read(ChannelProcess* run, std::uint64_t step);

// Writes every external output after step `step`; false as above.
bool channel_process_write(ChannelProcess* run, std::uint64_t step);

// Closes the channels (after step `steps` - 1) and ends the child; false
// when closing crashed or hung. Nothing for a run without a child.
bool channel_process_end(ChannelProcess* run, std::uint64_t steps);
