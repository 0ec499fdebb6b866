#include "channels/channel_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "channels/channel_run.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

static_assert(std::atomic<const Variable*>::is_always_lock_free &&
                  std::atomic<ChannelCallKind>::is_always_lock_free,
              "the call is noted in memory shared between processes");

// Commands to the child, and the byte of its answers.
constexpr char kRead = 'r';
constexpr char kWrite = 'w';
constexpr char kQuit = 'q';
constexpr char kOk = 1;
constexpr char kFailed = 0;

bool send_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Blocking, for the child.
bool receive_all(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child: opens the channels, then serves reads and writes until it is
// told to close them or the caller goes away. Never returns.
[[noreturn]] void serve(int fd, ChannelCall* call, Project* project, const ObjList* registry,
                        const std::string& base) {
    // Gone with the caller, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    ChannelRun run;
    run.call = call;
    const bool started = channel_run_start(&run, project, registry, base);
    std::fflush(stderr);
    if (!send_all(fd, started ? &kOk : &kFailed, 1) || !started) {
        _exit(0);
    }
    std::vector<std::uint16_t> values;
    char command = kQuit;
    while (receive_all(fd, &command, 1) && command != kQuit) {
        bool ok = false;
        values.clear();
        if (command == kRead) {
            ok = channel_run_read(&run);
            for (const Variable* v : run.inputs) {
                values.push_back(v->value_index);
            }
        } else if (command == kWrite) {
            values.resize(run.outputs.size());
            ok = receive_all(fd, values.data(), values.size() * sizeof values[0]);
            for (std::size_t i = 0; ok && i < values.size(); ++i) {
                run.outputs[i]->value_index = values[i];
            }
            ok = ok && channel_run_write(&run);
            values.clear();
        }
        std::fflush(stderr);
        if (!send_all(fd, ok ? &kOk : &kFailed, 1) ||
            (ok && !send_all(fd, values.data(), values.size() * sizeof values[0]))) {
            break;
        }
    }
    channel_run_end(&run);
    std::fflush(stderr);
    send_all(fd, &kOk, 1);
    _exit(0);
}

const char* doing(ChannelCallKind kind) {
    switch (kind) {
        case ChannelCallKind::open:
            return "opening";
        case ChannelCallKind::read:
            return "reading";
        case ChannelCallKind::write:
            return "writing";
        case ChannelCallKind::close:
            return "closing";
        case ChannelCallKind::none:
            break;
    }
    return "between calls of";
}

// Who did what when the child went: the library and, after `happened`,
// the call: "the channel library /x/y.so crashed (...) while reading
// channel "level" at step 3".
std::string account(const ChannelProcess* run, const std::string& happened, std::uint64_t step) {
    const Variable* v = run->call->variable.load();
    if (!v) {
        return "the process of the channel libraries " + happened + " at step " +
               std::to_string(step);
    }
    // The child is a copy of this process: the variable it noted stands at
    // the same address here.
    return std::string("the channel library ") + v->dll_name + " " + happened + " while " +
           doing(run->call->kind.load()) + " channel \"" + v->channel_name + "\" at step " +
           std::to_string(step);
}

// Reaps the child (killed first when `kill_it`) and says how it ended.
std::string reap(ChannelProcess* run, bool kill_it) {
    if (kill_it) {
        kill(run->pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(run->pid, &status, 0) < 0 && errno == EINTR) {
    }
    run->pid = -1;
    if (WIFSIGNALED(status)) {
        return std::string("crashed (") + strsignal(WTERMSIG(status)) + ")";
    }
    return "ended the program (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// Waits for `size` bytes of the child's answer within the time-out; false
// after reporting a child that went or hung.
bool answer(ChannelProcess* run, void* data, std::size_t size, std::uint64_t step) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(run->timeout));
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{run->socket, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            char within[64];
            std::snprintf(within, sizeof within, "did not answer within %g s", run->timeout);
            const std::string text = account(run, within, step);
            reap(run, true);
            std::fprintf(stderr, "run: %s; the run is ended\n", text.c_str());
            return false;
        }
        const ssize_t n = ready > 0 ? recv(run->socket, bytes, size, 0) : -1;
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string how = reap(run, false);
            std::fprintf(stderr, "run: %s\n", account(run, how, step).c_str());
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child's result byte, and then `values` when it is ok.
bool result(ChannelProcess* run, std::vector<std::uint16_t>* values, std::uint64_t step) {
    char ok = kFailed;
    if (!answer(run, &ok, 1, step)) {
        return false;
    }
    return ok == kOk &&
           (!values || answer(run, values->data(), values->size() * sizeof(std::uint16_t), step));
}

// A command the child cannot take: it has gone, which the wait for its
// answer reports.
bool command(ChannelProcess* run, char what, std::uint64_t step) {
    if (send_all(run->socket, &what, 1)) {
        return true;
    }
    char ignored = 0;
    answer(run, &ignored, 1, step);
    return false;
}

void release(ChannelProcess* run) {
    if (run->socket >= 0) {
        close(run->socket);
        run->socket = -1;
    }
    if (run->call) {
        run->call->~ChannelCall();
        munmap(run->call, sizeof(ChannelCall));
        run->call = nullptr;
    }
    run->inputs.clear();
    run->outputs.clear();
}

}  // namespace

bool channel_process_start(ChannelProcess* run, Project* project, const ObjList* registry,
                           const std::string& base, double timeout) {
    run->timeout = timeout > 0 && std::isfinite(timeout) ? timeout : kChannelTimeoutDefault;
    bool any = false;
    for (Variable* v : objlist_items<Variable>(project ? project->variables : nullptr)) {
        if (v->data_source != SOURCE_EXTERNAL) {
            continue;
        }
        any = true;
        if (v->kind == VAR_INPUT) {
            run->inputs.push_back(v);
        } else if (v->kind == VAR_OUTPUT) {
            run->outputs.push_back(v);
        }
    }
    if (!any) {
        return true;
    }
    void* shared = mmap(nullptr, sizeof(ChannelCall), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int sockets[2];
    if (shared == MAP_FAILED || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        std::fprintf(stderr, "run: no process for the channels: %s\n", std::strerror(errno));
        if (shared != MAP_FAILED) {
            munmap(shared, sizeof(ChannelCall));
        }
        run->inputs.clear();
        run->outputs.clear();
        return false;
    }
    run->call = new (shared) ChannelCall;
    std::fflush(nullptr);  // nothing buffered twice
    run->pid = fork();
    if (run->pid == 0) {
        close(sockets[0]);
        serve(sockets[1], run->call, project, registry, base);
    }
    close(sockets[1]);
    run->socket = sockets[0];
    if (run->pid < 0) {
        std::fprintf(stderr, "run: no process for the channels: %s\n", std::strerror(errno));
        release(run);
        return false;
    }
    char opened = kFailed;
    if (!answer(run, &opened, 1, 0)) {
        release(run);
        return false;
    }
    if (opened != kOk) {
        // The child said why and ends by itself.
        reap(run, false);
        release(run);
        return false;
    }
    return true;
}

bool channel_process_read(ChannelProcess* run, std::uint64_t step) {
    if (run->pid < 0) {
        return run->inputs.empty();
    }
    std::vector<std::uint16_t> values(run->inputs.size());
    if (!command(run, kRead, step) || !result(run, &values, step)) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        run->inputs[i]->value_index = values[i];
    }
    return true;
}

bool channel_process_write(ChannelProcess* run, std::uint64_t step) {
    if (run->pid < 0) {
        return run->outputs.empty();
    }
    std::vector<std::uint16_t> values;
    for (const Variable* v : run->outputs) {
        values.push_back(v->value_index);
    }
    return command(run, kWrite, step) &&
           send_all(run->socket, values.data(), values.size() * sizeof values[0]) &&
           result(run, nullptr, step);
}

bool channel_process_end(ChannelProcess* run, std::uint64_t steps) {
    bool ok = true;
    if (run->pid >= 0) {
        char done = kFailed;
        ok = command(run, kQuit, steps) && answer(run, &done, 1, steps);
        if (run->pid >= 0) {
            reap(run, false);
        }
    }
    release(run);
    return ok;
}
