#pragma once
// The private window messages of the system. These numbers are part of how
// the windows talk to each other and must not change.

#include <cstdint>

constexpr std::uint32_t UM_FIRST = 1024;
constexpr std::uint32_t UM_SELECT_MEMBER = 1024;
constexpr std::uint32_t UM_MEMBER_DELETING = 1025;
constexpr std::uint32_t UM_MEMBERS_CHANGED = 1026;
constexpr std::uint32_t UM_MEMBER_ADDED = 1027;
constexpr std::uint32_t UM_MEMBER_EDITED = 1029;
constexpr std::uint32_t UM_POINT_ASSIGN = 1030;
constexpr std::uint32_t UM_MEMBERS_REORDERED = 1031;
constexpr std::uint32_t UM_VARIABLE_REDRAW = 1032;
constexpr std::uint32_t UM_VALUES_CHANGED = 1035;
constexpr std::uint32_t UM_VARIABLE_CHANGING = 1036;
constexpr std::uint32_t UM_VARIABLE_CHANGED = 1037;
constexpr std::uint32_t UM_VARIABLE_DELETING = 1038;
constexpr std::uint32_t UM_VARIABLE_DELETED = 1039;
constexpr std::uint32_t UM_VARIABLE_EDITED = 1040;
constexpr std::uint32_t UM_NET_DISCARD_COPY = 1041;
constexpr std::uint32_t UM_SIM_CYCLE = 1042;
constexpr std::uint32_t UM_SIM_STARTED = 1043;
constexpr std::uint32_t UM_SIM_STOPPED = 1044;
constexpr std::uint32_t UM_SIM_TICK = 1045;
constexpr std::uint32_t UM_SIMMENU_INIT = 1047;
constexpr std::uint32_t UM_TOOL_SHOW = 1048;
constexpr std::uint32_t UM_TOOL_ISVISIBLE = 1049;
// The project's records were replaced (an undo): lparam the RecordRebind
// (shell/record_rebind.h); a tool that follows answers 1.
constexpr std::uint32_t UM_RECORDS_REPLACED = 1050;
