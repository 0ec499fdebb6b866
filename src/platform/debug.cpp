/*
 * Counts each debug_break() call and raises SIGTRAP only when /proc shows a tracer.
 */
#include "platform/debug.h"

#include <csignal>
#include <fstream>
#include <string>

namespace {

std::uint32_t break_count = 0;

bool debugger_attached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // The prefix is ten characters long; stol skips the tab after it, and 0 means no
            // tracer.
            return std::stol(line.substr(10)) != 0;
        }
    }
    return false;
}

}  // namespace

void debug_break() {
    ++break_count;
    if (debugger_attached()) {
        std::raise(SIGTRAP);
    }
}

std::uint32_t debug_break_count() {
    return break_count;
}
