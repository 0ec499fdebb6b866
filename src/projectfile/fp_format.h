#pragma once
// The ".FP" project file: record tags, payload sizes and field offsets, and
// the little-endian helpers every record goes through.
//
// These numbers are written to disk and must not change: files written years
// ago are read with them.

#include <cstdint>
#include <cstring>

namespace fp {

// Record tags. Every record starts with one; its payload size is fixed by the
// record the reader expects at that point.
constexpr std::uint16_t kTagMagicOld = 0x5577;
constexpr std::uint16_t kTagMagicNew = 0x7392;
constexpr std::uint16_t kTagHeaderOld = 0x0001;
constexpr std::uint16_t kTagHeaderNew = 0x0082;
constexpr std::uint16_t kTagProject = 0x0002;
constexpr std::uint16_t kTagDescription = 0x0004;
constexpr std::uint16_t kTagPoint = 0x0008;
constexpr std::uint16_t kTagAttribute = 0x0010;
constexpr std::uint16_t kTagVariable = 0x0020;
constexpr std::uint16_t kTagRuleSet = 0x0040;
constexpr std::uint16_t kTagNode = 0x0080;
constexpr std::uint16_t kTagNodeParam = 0x0081;
constexpr std::uint16_t kTagReference = 0x0100;
constexpr std::uint16_t kTagEndOfList = 0x0200;
constexpr std::uint16_t kTagTextBlock = 0x0400;
constexpr std::uint16_t kTagTrailing = 0x0800;

// Header flags of the new generation.
constexpr std::uint32_t kFlagValid = 0x01;         // must be set
constexpr std::uint32_t kFlagNewVariables = 0x02;  // variables in the new layout
constexpr std::uint32_t kFlagInputLists = 0x04;    // node inputs as reference lists
constexpr std::uint32_t kFlagNewRuleSets = 0x08;   // rule sets in the new layout
constexpr std::uint32_t kFlagIgnored = 0x10;       // accepted, no effect
constexpr std::uint32_t kFlagsKnown = 0x1F;        // any other bit rejects the file
// What the writer sets.
constexpr std::uint32_t kFlagsWritten =
    kFlagValid | kFlagNewVariables | kFlagInputLists | kFlagNewRuleSets;

// Header, new generation (26 bytes).
constexpr std::size_t kHeaderNewSize = 26;
constexpr std::size_t kHeaderNewFlags = 8;
constexpr std::size_t kHeaderNewTables = 12;  // five u16 table sizes
constexpr std::size_t kHeaderNewGradeLevels = 22;
// Header, old generation (10 bytes): the five table sizes.
constexpr std::size_t kHeaderOldSize = 10;

// Id tables, in the order of the header's sizes. Table 0 is allocated but
// never consulted.
constexpr int kTableUnused = 0;
constexpr int kTableVariables = 1;
constexpr int kTableAttributes = 2;
constexpr int kTableRuleSets = 3;
constexpr int kTableNodes = 4;
constexpr int kTableCount = 5;

// Project (6 bytes): has description, has variable list, has rule-set list.
constexpr std::size_t kProjectSize = 6;

// Project description (599 bytes): the description block's fields.
constexpr std::size_t kDescriptionSize = 599;
struct TextField {
    std::size_t offset;
    std::size_t size;
};
constexpr TextField kInfoName{0, 80};
constexpr TextField kInfoDirectory{80, 97};
constexpr TextField kInfoDescription{177, 240};
constexpr TextField kInfoAuthor{417, 80};
constexpr TextField kInfoDepartment{497, 80};
constexpr TextField kInfoStartDate{577, 11};
constexpr TextField kInfoLastEditDate{588, 11};

constexpr std::size_t kNameSize = 16;  // names and units

// Variable: the new layout; the old one lacks defuzzify_method and
// curve_type, so every field from the lower bound on sits 4 bytes earlier,
// and it ends at 222 instead of 290.
constexpr std::size_t kVariableNewSize = 290;
constexpr std::size_t kVariableOldSize = 222;
constexpr std::size_t kVarName = 0;
constexpr std::size_t kVarUnit = 16;
constexpr std::size_t kVarId = 32;
constexpr std::size_t kVarNetX = 34;
constexpr std::size_t kVarNetY = 36;
constexpr std::size_t kVarKind = 38;
constexpr std::size_t kVarDefuzzify = 40;  // new layout only
constexpr std::size_t kVarCurveType = 42;  // new layout only
// Offsets below are those of the new layout; subtract kVarOldShift for the
// old one.
constexpr std::size_t kVarOldShift = 4;
constexpr std::size_t kVarLower = 44;
constexpr std::size_t kVarUpper = 52;
constexpr std::size_t kVarResolution = 60;
constexpr std::size_t kVarStep = 64;
constexpr std::size_t kVarValueIndex = 72;
constexpr std::size_t kVarHasMembers = 76;
constexpr std::size_t kVarHasInputOf = 78;
constexpr std::size_t kVarHasOutputOf = 80;
constexpr std::size_t kVarDataSource = 82;
constexpr std::size_t kVarDllName = 84;
constexpr std::size_t kVarDllNameSize = 97;
constexpr std::size_t kVarChannelName = 181;
constexpr std::size_t kVarChannelNameSize = 41;
constexpr std::size_t kVarChannelId = 222;

// Attribute (30 bytes).
constexpr std::size_t kAttributeSize = 30;
constexpr std::size_t kAttrName = 0;
constexpr std::size_t kAttrId = 16;
constexpr std::size_t kAttrGrade = 18;
constexpr std::size_t kAttrColour = 22;
constexpr std::size_t kAttrHasPoints = 26;
constexpr std::size_t kAttrHasSources = 28;

// Membership point (8 bytes): x at 0, y at 4.
constexpr std::size_t kPointSize = 8;
constexpr std::size_t kPointX = 0;
constexpr std::size_t kPointY = 4;

// Reference (2 bytes): the id of the object referred to.
constexpr std::size_t kReferenceSize = 2;

// Rule set: new layout 34 bytes, old layout 28 (no edit_mode, no text size).
constexpr std::size_t kRuleSetNewSize = 34;
constexpr std::size_t kRuleSetOldSize = 28;
constexpr std::size_t kRsName = 0;
constexpr std::size_t kRsId = 16;
constexpr std::size_t kRsEditMode = 18;  // new layout only
// New-layout offsets; the old layout has them 2 bytes earlier.
constexpr std::size_t kRsOldShift = 2;
constexpr std::size_t kRsNetX = 20;
constexpr std::size_t kRsNetY = 22;
constexpr std::size_t kRsHasInputs = 24;
constexpr std::size_t kRsHasOutputs = 26;
constexpr std::size_t kRsHasNodes = 28;
constexpr std::size_t kRsTextSize = 30;  // new layout only, u32, low 16 bits used

// Node (16 bytes).
constexpr std::size_t kNodeSize = 16;
constexpr std::size_t kNodeId = 0;
constexpr std::size_t kNodeKind = 2;
constexpr std::size_t kNodeRole = 4;
constexpr std::size_t kNodeCol = 6;
constexpr std::size_t kNodeRow = 8;
constexpr std::size_t kNodeMemberOrOp = 10;  // attribute id or op_type
constexpr std::size_t kNodeInput1 = 12;      // input ids without kFlagInputLists
constexpr std::size_t kNodeInput2 = 14;

// Node parameter (8 bytes): the double param.
constexpr std::size_t kNodeParamSize = 8;

// A trailing block is taken only when the bytes from its tag to the end of
// the file number 2 .. 32767.
constexpr std::size_t kTrailingMin = 2;
constexpr std::size_t kTrailingMax = 32767;

// Little-endian fields. REQUIRES: p has room for the width read or written.
inline std::uint16_t get_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t get_i16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(get_u16(p));
}
inline std::uint32_t get_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double get_double(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | p[i];
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_i16(std::uint8_t* p, std::int16_t v) {
    put_u16(p, static_cast<std::uint16_t>(v));
}
inline void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
inline void put_double(std::uint8_t* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

}  // namespace fp
