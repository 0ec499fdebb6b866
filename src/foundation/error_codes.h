#pragma once
// The codes of the error table, one name each. The numbers index the
// message table (foundation/errors.cpp) and are what files, logs and the
// command-line tool's output show: they never change. Codes that nothing
// raises keep their names, so that the numbering stays whole.

#include <cstdint>

constexpr std::int16_t kErrNone = 0;                // no error: nothing is shown
constexpr std::int16_t kErrCodeOverflow = 1;        // stands in for a code out of range
constexpr std::int16_t kErrText = 2;                // "%s": a text the caller formatted
constexpr std::int16_t kErrMemory = 3;              // out of memory
constexpr std::int16_t kErrUnexpectedField = 4;     // file: a field where another belongs
constexpr std::int16_t kErrAttributeId = 5;         // file: an attribute id resolves to nothing
constexpr std::int16_t kErrVariableId = 6;          // file: a variable id resolves to nothing
constexpr std::int16_t kErrRuleSetId = 7;           // file: a rule-set id resolves to nothing
constexpr std::int16_t kErrNodeId = 8;              // file: a node id resolves to nothing
constexpr std::int16_t kErrFileResolution = 9;      // file: a grid the system cannot hold
constexpr std::int16_t kErrUnknownElement = 10;     // file: a rule set holds an unknown element
constexpr std::int16_t kErrAccess = 11;             // the medium reports an access error
constexpr std::int16_t kErrShortFile = 12;          // the file ends early
constexpr std::int16_t kErrNewerVersion = 13;       // the file comes from a newer version
constexpr std::int16_t kErrOpen = 14;               // the file cannot be opened
constexpr std::int16_t kErrInterfaceOpen = 15;      // the interface cannot be opened
constexpr std::int16_t kErrDeviceFault = 16;        // the device (its name) signals a fault
constexpr std::int16_t kErrSerial = 17;             // serial communication failed
constexpr std::int16_t kErrDeviceRefuses = 18;      // the device (its name) takes no data
constexpr std::int16_t kErrDeviceSilent = 19;       // the device (its name) does not answer
constexpr std::int16_t kErrDeviceProtocol = 20;     // talking to the device (its name) failed
constexpr std::int16_t kErrPacketLength = 21;       // a packet with a wrong length
constexpr std::int16_t kErrDefuzzMethod = 22;       // unknown defuzzification (variable name)
constexpr std::int16_t kErrTooManyMembers = 23;     // too many attributes (variable name)
constexpr std::int16_t kErrTooManyInputs = 24;      // too many input variables
constexpr std::int16_t kErrTooManyOutputs = 25;     // too many output variables
constexpr std::int16_t kErrFp3000Member = 26;       // an attribute the FP-3000 cannot hold
constexpr std::int16_t kErrFp3000Resolution = 27;   // a grid other than 4096 (variable name)
constexpr std::int16_t kErrFp3000Board = 28;        // the FP-3000 board cannot be reached
constexpr std::int16_t kErrFp3000Operands = 29;     // more than 8 operands
constexpr std::int16_t kErrRuleWithoutInputs = 30;  // a rule without inputs
constexpr std::int16_t kErrUnknownOperator = 31;  // a rule set (its name) holds an unknown operator
constexpr std::int16_t kErrRuleSetElement = 32;   // a rule set (its name) holds an unknown element
constexpr std::int16_t kErrTemplateControl = 33;  // bad control data in a template
constexpr std::int16_t kErrTemplateOpen = 34;     // the template file cannot be opened
constexpr std::int16_t kErrOutputOpen = 35;       // the output file cannot be opened
constexpr std::int16_t kErrWrite = 36;            // writing the target file failed
constexpr std::int16_t kErrOutputWithoutRule = 37;  // an output attribute without a rule
constexpr std::int16_t kErrVariableType = 38;       // a variable (its name) of unknown kind
constexpr std::int16_t kErrOutputType = 39;         // a variable (its name) of unknown output kind
constexpr std::int16_t kErrCurveType = 40;          // an output variable with a bad curve type
constexpr std::int16_t kErrNoTimer = 41;            // no timer for the simulator
constexpr std::int16_t kErrInUseDelete = 42;        // still in use: cannot be deleted (what)
constexpr std::int16_t kErrInUseEdit = 43;          // still in use: cannot be edited (what)
constexpr std::int16_t kErrBounds = 44;             // lower bound not below the upper one
constexpr std::int16_t kErrResolution = 45;         // a grid outside the range (the two limits)
constexpr std::int16_t kErrRescale = 46;            // an attribute (its name) would not survive
constexpr std::int16_t kErrVariableName = 47;       // another variable has the name
constexpr std::int16_t kErrLinkInUse = 48;          // a link of objects in use
constexpr std::int16_t kErrMemberInUse = 49;        // an attribute in use cannot be deleted
constexpr std::int16_t kErrNoAttribute = 50;        // no attribute chosen
constexpr std::int16_t kErrMemberName = 51;         // another attribute has the name
constexpr std::int16_t kErrRulesInUse = 52;         // the rules of a rule set in use
constexpr std::int16_t kErrDllOpen = 53;            // a library (its name) cannot be opened
constexpr std::int16_t kErrChannelOpen = 54;        // a channel cannot be opened (channel, library)
constexpr std::int16_t kErrNoChannel = 55;          // no channel chosen (variable name)
constexpr std::int16_t kErrNotChannelDll = 56;      // a library without the channel functions
constexpr std::int16_t kErrNoDll = 57;              // no library chosen (variable name)
constexpr std::int16_t kErrValueRange = 58;         // values out of range (variable name)
constexpr std::int16_t kErrPacketChecksum = 59;     // a packet with a wrong checksum
constexpr std::int16_t kErrPacketHeader = 60;       // a packet with a wrong header
constexpr std::int16_t kErrDeviceBusy = 61;         // the device (its name) is busy
constexpr std::int16_t kErrChannelsIncomplete = 62;  // not every variable has a channel
constexpr std::int16_t kErrUnknownChannel = 63;      // an assignment to an unknown channel
constexpr std::int16_t kErrChannelDirection = 64;    // an assignment of the wrong direction
constexpr std::int16_t kErrHardwareMismatch = 65;    // the project does not match the hardware
constexpr std::int16_t kErrWrongExtension = 66;      // a file name without the extension (wanted)
constexpr std::int16_t kErrRegistered = 67;          // already registered (name)
constexpr std::int16_t kErrFileName = 68;            // not a valid file name (the name)
constexpr std::int16_t kErrSimulatorRunning = 69;    // cannot quit while the simulator runs
constexpr std::int16_t kErrUnused70 = 70;            // empty text
constexpr std::int16_t kErrUnused71 = 71;            // empty text
constexpr std::int16_t kErrOpenForWrite = 72;        // the file cannot be opened for writing
constexpr std::int16_t kErrBadName = 73;             // an invalid file name
constexpr std::int16_t kErrGamma = 74;               // gamma outside [0, 1]
constexpr std::int16_t kErrWeight = 75;              // a weighting factor outside [0, 1]
// Codes of this program's own, after the system's.
constexpr std::int16_t kErrNotANumber = 76;  // an interval bound typed is no number

constexpr std::int16_t kErrorCodeMax = kErrNotANumber;
