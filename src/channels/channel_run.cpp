#include "channels/channel_run.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "channels/channel_library.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

// The texts of a channel that stopped answering; the table has no code of
// its own for them, so they go through the free text.
void channel_failed(bool reading, const Variable* variable) {
    // Room for both names and the fixed wording; snprintf cuts a longer text instead of
    // overrunning the buffer.
    char message[kChannelNameBytes + kDllNameBytes + 64];
    if (reading) {
        std::snprintf(message, sizeof message, "Fehler beim Lesen des Kanals %s\nin DLL %s.",
                      variable->channel_name, variable->dll_name);
    } else {
        std::snprintf(message, sizeof message, "Fehler beim Schreiben des Kanals %s\nin DLL %s.",
                      variable->channel_name, variable->dll_name);
    }
    error_box_main(kErrText, message);
}

// Notes a library call in the run's ChannelCall for as long as it lasts.
class NotedCall {
  public:
    NotedCall(const ChannelRun* run, const Variable* variable, ChannelCallKind kind)
        : call_(run->call) {
        if (call_) {
            call_->kind.store(kind);
            call_->variable.store(variable);
        }
    }
    ~NotedCall() {
        if (call_) {
            call_->variable.store(nullptr);
            call_->kind.store(ChannelCallKind::none);
        }
    }
    NotedCall(const NotedCall&) = delete;
    NotedCall& operator=(const NotedCall&) = delete;

  private:
    ChannelCall* call_;
};

}  // namespace

bool channel_run_start(ChannelRun* run, Project* project, const ObjList* registry,
                       const std::string& base) {
    channel_run_end(run);
    if (!project) {
        return true;
    }
    for (Variable* variable : objlist_items<Variable>(project->variables)) {
        if (variable->data_source != SOURCE_EXTERNAL) {
            continue;
        }
        bool opened = false;
        {
            const NotedCall noted(run, variable, ChannelCallKind::open);
            opened = open_channel(variable, registry, base);
        }
        if (!opened) {
            channel_run_end(run);
            return false;
        }
        run->open.push_back(variable);
        const bool input = variable->kind == VAR_INPUT;
        const bool output = variable->kind == VAR_OUTPUT;
        if ((input && !variable->dll_read) || (output && !variable->dll_write)) {
            error_box_main(kErrChannelDirection);
            channel_run_end(run);
            return false;
        }
        if (input) {
            run->inputs.push_back(variable);
        } else if (output) {
            run->outputs.push_back(variable);
        }
    }
    return true;
}

bool channel_run_read(ChannelRun* run) {
    for (Variable* variable : run->inputs) {
        double value = 0.0;
        std::int16_t answer = 0;
        {
            const NotedCall noted(run, variable, ChannelCallKind::read);
            answer = variable->dll_read(variable->channel_id, &value);
        }
        if (answer == 0) {
            channel_failed(true, variable);
            return false;
        }
        if (!std::isfinite(value)) {
            error_box_main(kErrValueRange, variable->name);
            return false;
        }
        variable_value_to_index(variable, value);
    }
    return true;
}

bool channel_run_write(ChannelRun* run) {
    for (Variable* variable : run->outputs) {
        std::int16_t answer = 0;
        {
            const NotedCall noted(run, variable, ChannelCallKind::write);
            answer = variable->dll_write(variable->channel_id, variable_index_to_value(variable));
        }
        if (answer == 0) {
            channel_failed(false, variable);
            return false;
        }
    }
    return true;
}

void channel_run_end(ChannelRun* run) {
    for (Variable* variable : run->open) {
        const NotedCall noted(run, variable, ChannelCallKind::close);
        close_channel(variable);
    }
    run->open.clear();
    run->inputs.clear();
    run->outputs.clear();
}

void channel_run_forget(ChannelRun* run, const Variable* variable) {
    const auto same = [variable](const Variable* v) { return v == variable; };
    for (Variable* v : run->open) {
        if (same(v)) {
            const NotedCall noted(run, v, ChannelCallKind::close);
            close_channel(v);
        }
    }
    std::erase_if(run->open, same);
    std::erase_if(run->inputs, same);
    std::erase_if(run->outputs, same);
}
