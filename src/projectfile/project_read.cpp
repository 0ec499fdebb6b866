// The ".FP" reader. Every record goes through read_field(); objects are
// resolved through the id tables, so references may come before the record
// that fills the object. A file is read whole first, through the bounded
// reader, so only a regular file of at most kProjectReadLimit bytes is read.
//
// Ownership while reading: an object joins its owner's list as soon as its
// own record is read (before its sub-lists), so whatever a failed read built
// hangs in the project and KillProject frees it. Objects only referred to
// are zero-filled records without lists; a read that fails frees them from
// the tables, and a read that would succeed with one of them left fails
// with the error code of its kind instead.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/bounded_read.h"
#include "foundation/errors.h"
#include "foundation/input_cycle.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"
#include "projectfile/fp_format.h"
#include "projectfile/id_table.h"
#include "projectfile/link_rebuild.h"
#include "projectfile/project_file.h"

using namespace fp;

namespace {

// What an element reader tells the list reader.
enum class Element : std::uint16_t { End = 0x0200, Read = 0x1122, Failure = 0x7999 };

// The process-wide state of the last read.
std::int16_t current_error = 0;
std::int16_t failure_reason = 0;
bool last_was_old = false;

// The bytes, in memory.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    std::uint32_t flags;
    bool new_format;
    bool flags_rejected;
    IdTable tables[kTableCount];
    Project* project;
};

void* new_variable() {
    return mem_alloc(sizeof(Variable));
}
void* new_member() {
    return mem_alloc(sizeof(Member));
}
void* new_rule_set() {
    return mem_alloc(sizeof(RuleSet));
}
void* new_node() {
    return mem_alloc(sizeof(FuzzyOp));
}
void* new_unused() {
    return nullptr;
}

constexpr IdConstructor kConstructors[kTableCount] = {new_unused, new_variable, new_member,
                                                      new_rule_set, new_node};

bool set_error(std::int16_t code) {
    current_error = code;
    return false;
}

// Reads `size` bytes into buf; false (with error code 11 or 12) when fewer
// are left.
bool take(Reader& r, std::uint8_t* buf, std::size_t size) {
    if (r.size - r.pos >= size) {
        std::memcpy(buf, r.data + r.pos, size);
        r.pos += size;
        return true;
    }
    r.pos = r.size;
    current_error = kErrShortFile;
    return false;
}

// Reads one record: the tag (handed back in *tag) and, when the tag is the
// expected one, `size` payload bytes into buf. A size of 0 (the magic) takes
// any tag; so do 0 and the end-of-list tag, which come back without a
// payload. Any other tag fails with error code 4.
bool read_field(Reader& r, std::uint16_t expected, std::uint8_t* buf, std::size_t size,
                std::uint16_t* tag) {
    std::uint8_t tag_bytes[2];
    if (!take(r, tag_bytes, sizeof tag_bytes)) {
        return false;
    }
    *tag = get_u16(tag_bytes);
    if (size == 0) {
        return true;
    }
    if (*tag != expected) {
        if (*tag == 0 || *tag == kTagEndOfList) {
            return true;
        }
        return set_error(kErrUnexpectedField);
    }
    return take(r, buf, size);
}

// A record that must stand here: any other tag (0 and end of list included)
// fails with error code 4.
bool read_record(Reader& r, std::uint16_t expected, std::uint8_t* buf, std::size_t size) {
    std::uint16_t tag = 0;
    if (!read_field(r, expected, buf, size, &tag)) {
        return false;
    }
    return tag == expected || set_error(kErrUnexpectedField);
}

void* resolve(Reader& r, int table, std::uint16_t id) {
    return sim_tablegetptr(&r.tables[table], kConstructors[table], id);
}

// Resolves the id of an object's own record and marks it defined; null when
// it resolves to nothing or was defined before (it would be owned twice).
void* claim(Reader& r, int table, std::uint16_t id) {
    void* object = resolve(r, table, id);
    if (!object || r.tables[table].defined[id - 1u]) {
        return nullptr;
    }
    r.tables[table].defined[id - 1u] = 1;
    return object;
}

// Takes the mark back when the object could not join its list: it is then
// freed with the undefined ones.
void unclaim(Reader& r, int table, std::uint16_t id) {
    r.tables[table].defined[id - 1u] = 0;
}

// Opens the next element of a list: its record (tag `expected`, `size`
// bytes into buf) gives Element::Read, the end mark Element::End; any other
// tag fails with error code 4.
Element open_element(Reader& r, std::uint16_t expected, std::uint8_t* buf, std::size_t size) {
    std::uint16_t tag = 0;
    if (!read_field(r, expected, buf, size, &tag)) {
        return Element::Failure;
    }
    if (tag == kTagEndOfList) {
        return Element::End;
    }
    if (tag != expected) {
        set_error(kErrUnexpectedField);
        return Element::Failure;
    }
    return Element::Read;
}

// How the record of an object of its own opens: its tag, its id table, where
// its id stands, the error code of an id that resolves to nothing, and its
// layouts: the size of the new one, the header flag that selects it (0 for
// a record of one layout), the old size and how far the old layout's later
// fields stand before the new one's.
struct ObjectRecord {
    std::uint16_t tag;
    int table;
    std::size_t id_at;
    std::int16_t id_error;
    std::size_t size;
    std::uint32_t new_layout_flag = 0;
    std::size_t old_size = 0;
    std::size_t old_shift = 0;
};
// Tag, table, id, id error, size; new-layout flag, old size, old shift.
constexpr ObjectRecord kVariableRecord{kTagVariable,     kTableVariables,  kVarId,
                                       kErrVariableId,   kVariableNewSize, kFlagNewVariables,
                                       kVariableOldSize, kVarOldShift};
constexpr ObjectRecord kAttributeRecord{kTagAttribute, kTableAttributes, kAttrId, kErrAttributeId,
                                        kAttributeSize};
constexpr ObjectRecord kRuleSetRecord{kTagRuleSet,     kTableRuleSets,  kRsId,
                                      kErrRuleSetId,   kRuleSetNewSize, kFlagNewRuleSets,
                                      kRuleSetOldSize, kRsOldShift};
constexpr ObjectRecord kNodeRecord{kTagNode, kTableNodes, kNodeId, kErrNodeId, kNodeSize};

// The opened record of an object of its own.
template <typename T>
struct OpenedObject {
    Element element;
    T* object;  // set when element is Element::Read
    std::uint16_t id;
    const std::uint8_t* buf;  // the record's bytes, in the layout the header selects
    bool new_layout;
    std::size_t shift;  // to subtract from the new layout's offsets
};

// The largest record of an object of its own.
constexpr std::size_t kObjectRecordMax =
    std::max({kVariableNewSize, kAttributeSize, kRuleSetNewSize, kNodeSize});

// Opens an element that is an object of its own, in the layout the header
// flags select, as open_element does, and claims the object of its id.
template <typename T>
OpenedObject<T> open_object(Reader& r, const ObjectRecord& kind,
                            std::uint8_t (&buf)[kObjectRecordMax]) {
    const bool new_layout = kind.new_layout_flag == 0 || (r.flags & kind.new_layout_flag) != 0;
    OpenedObject<T> opened{
        Element::Failure, nullptr, 0, buf, new_layout, new_layout ? 0 : kind.old_shift};
    opened.element = open_element(r, kind.tag, buf, new_layout ? kind.size : kind.old_size);
    if (opened.element != Element::Read) {
        return opened;
    }
    opened.id = get_u16(buf + kind.id_at);
    opened.object = static_cast<T*>(claim(r, kind.table, opened.id));
    if (!opened.object) {
        opened.element = Element::Failure;
        set_error(kind.id_error);
    }
    return opened;
}

// Puts a claimed object into its owner's list. When the list cannot grow
// (error code 3) the claim is taken back: the object is then freed with the
// undefined ones.
template <typename T>
bool join(Reader& r, const ObjectRecord& kind, const OpenedObject<T>& opened, ObjList* list) {
    if (objlist_append(list, opened.object)) {
        return true;
    }
    unclaim(r, kind.table, opened.id);
    return set_error(kErrMemory);
}

bool create_list(ObjList** list) {
    *list = objlist_create();
    return *list || set_error(kErrMemory);
}

template <std::size_t N>
void copy_text(char (&dst)[N], const std::uint8_t* field, std::size_t size, std::size_t chars) {
    const std::string text = cp1252_decode_field(field, size);
    text_copy(dst, N, text.c_str(), chars);
}

// Calls the element reader until the end of the list.
template <typename ElementReader>
bool read_list(ElementReader&& read_element) {
    for (;;) {
        switch (read_element()) {
            case Element::End:
                return true;
            case Element::Read:
                break;
            case Element::Failure:
                return false;
        }
    }
}

// Reads a list of objects of their own: opens and claims each record and
// hands it to the element reader, which reads the rest of the element.
template <typename T, typename ElementReader>
bool read_objects(Reader& r, const ObjectRecord& kind, ElementReader&& read_element) {
    return read_list([&] {
        std::uint8_t buf[kObjectRecordMax];
        const OpenedObject<T> opened = open_object<T>(r, kind, buf);
        return opened.element == Element::Read ? read_element(opened) : opened.element;
    });
}

bool read_points(Reader& r, ObjList* points) {
    for (;;) {
        auto* point = static_cast<MBPoint*>(mem_alloc(sizeof(MBPoint)));
        if (!point) {
            return set_error(kErrMemory);
        }
        std::uint8_t buf[kPointSize];
        const Element opened = open_element(r, kTagPoint, buf, sizeof buf);
        if (opened == Element::End) {
            mem_free(point);
            return true;
        }
        bool ok = opened == Element::Read;
        if (ok) {
            point->x = get_u16(buf + kPointX);
            point->y = get_u16(buf + kPointY);
            ok = objlist_append(points, point) || set_error(kErrMemory);
        }
        if (!ok) {
            mem_free(point);
            return false;
        }
    }
}

// A list of references into one id table; a reference that resolves to
// nothing cannot be appended (error code 3).
bool read_references(Reader& r, ObjList* list, int table) {
    return read_list([&] {
        std::uint8_t buf[kReferenceSize];
        const Element opened = open_element(r, kTagReference, buf, sizeof buf);
        if (opened == Element::Read && !objlist_append(list, resolve(r, table, get_u16(buf)))) {
            set_error(kErrMemory);
            return Element::Failure;
        }
        return opened;
    });
}

Element read_attribute(Reader& r, Variable* variable, const OpenedObject<Member>& opened) {
    Member* member = opened.object;
    const std::uint8_t* buf = opened.buf;
    copy_text(member->name, buf + kAttrName, kNameSize, kNameChars);
    member->grade = get_u16(buf + kAttrGrade);
    member->colour_index = get_i16(buf + kAttrColour);
    if (!join(r, kAttributeRecord, opened, variable->members)) {
        return Element::Failure;
    }
    const bool has_points = get_u16(buf + kAttrHasPoints) != 0;
    const bool has_sources = get_u16(buf + kAttrHasSources) != 0;
    if ((has_points && !create_list(&member->points)) ||
        (has_sources && !create_list(&member->sources))) {
        return Element::Failure;
    }
    if ((has_points && !read_points(r, member->points)) ||
        (has_sources && !read_references(r, member->sources, kTableNodes))) {
        return Element::Failure;
    }
    return Element::Read;
}

// After a variable's attribute list: colours for the unnumbered attributes,
// the back pointers, and a last point one past the grid pulled back onto it.
void finish_members(Variable* variable) {
    std::int16_t colour = 1;
    for (Member* member : objlist_items<Member>(variable->members)) {
        if (member->colour_index == 0) {
            member->colour_index = colour++;
        }
        member->variable = variable;
        auto* last = static_cast<MBPoint*>(objlist_last(member->points));
        if (last && last->x == variable->resolution) {
            last->x = static_cast<std::uint16_t>(variable->resolution - 1);
        }
    }
}

Element read_variable(Reader& r, const OpenedObject<Variable>& opened) {
    Variable* v = opened.object;
    const std::uint8_t* buf = opened.buf;
    const std::size_t shift = opened.shift;
    copy_text(v->name, buf + kVarName, kNameSize, kNameChars);
    copy_text(v->unit, buf + kVarUnit, kNameSize, kNameChars);
    v->net_x = get_i16(buf + kVarNetX);
    v->net_y = get_i16(buf + kVarNetY);
    v->kind = get_i16(buf + kVarKind);
    v->defuzzify_method = opened.new_layout ? get_i16(buf + kVarDefuzzify) : 0;
    v->curve_type = opened.new_layout ? get_i16(buf + kVarCurveType) : 0;
    v->lower_bound = get_double(buf + kVarLower - shift);
    v->upper_bound = get_double(buf + kVarUpper - shift);
    v->resolution = get_u16(buf + kVarResolution - shift);
    v->step = get_double(buf + kVarStep - shift);
    v->value_index = get_u16(buf + kVarValueIndex - shift);
    v->data_source = get_i16(buf + kVarDataSource - shift);
    copy_text(v->dll_name, buf + kVarDllName - shift, kVarDllNameSize, kDllNameChars);
    copy_text(v->channel_name, buf + kVarChannelName - shift, kVarChannelNameSize,
              kChannelNameChars);
    v->channel_id = get_i16(buf + kVarChannelId - shift);
    if (!join(r, kVariableRecord, opened, r.project->variables)) {
        return Element::Failure;
    }
    // A grid of fewer than 2 points has no step; the engine would divide by
    // zero.
    if (v->resolution < kResolutionMin || v->resolution > kResolutionMax) {
        set_error(kErrFileResolution);
        return Element::Failure;
    }
    const bool has_members = get_u16(buf + kVarHasMembers - shift) != 0;
    const bool has_input_of = get_u16(buf + kVarHasInputOf - shift) != 0;
    const bool has_output_of = get_u16(buf + kVarHasOutputOf - shift) != 0;
    if ((has_members && !create_list(&v->members)) ||
        (has_input_of && !create_list(&v->input_of)) ||
        (has_output_of && !create_list(&v->output_of))) {
        return Element::Failure;
    }
    if (has_members && !read_objects<Member>(r, kAttributeRecord, [&](const auto& opened) {
            return read_attribute(r, v, opened);
        })) {
        return Element::Failure;
    }
    finish_members(v);
    // The lists follow in this order, whatever the order of their flags.
    if ((has_output_of && !read_references(r, v->output_of, kTableRuleSets)) ||
        (has_input_of && !read_references(r, v->input_of, kTableRuleSets))) {
        return Element::Failure;
    }
    return Element::Read;
}

Element read_node(Reader& r, RuleSet* rule_set, const OpenedObject<FuzzyOp>& opened) {
    FuzzyOp* node = opened.object;
    const std::uint8_t* buf = opened.buf;
    node->kind = get_i16(buf + kNodeKind);
    node->role = get_i16(buf + kNodeRole);
    node->col = get_i16(buf + kNodeCol);
    node->row = get_i16(buf + kNodeRow);
    node->rule_set = nullptr;
    if (!join(r, kNodeRecord, opened, rule_set->nodes)) {
        return Element::Failure;
    }
    if (!create_list(&node->inputs) || !create_list(&node->outputs)) {
        return Element::Failure;
    }
    const bool input_lists = (r.flags & kFlagInputLists) != 0;
    if (node->kind == NODE_OPERATOR) {
        node->op_type = get_i16(buf + kNodeMemberOrOp);
        node->param = 1.0;
        if (!input_lists) {
            for (std::size_t at : {kNodeInput1, kNodeInput2}) {
                void* input = resolve(r, kTableNodes, get_u16(buf + at));
                if (input && !objlist_append(node->inputs, input)) {
                    set_error(kErrMemory);
                    return Element::Failure;
                }
            }
        }
        if (node->op_type == OP_WEIGHT || node->op_type == OP_GAMMA) {
            std::uint8_t param[kNodeParamSize];
            if (!read_record(r, kTagNodeParam, param, sizeof param)) {
                return Element::Failure;
            }
            node->param = get_double(param);
        }
    } else if (node->kind == NODE_ATTRIBUTE) {
        node->member =
            static_cast<Member*>(resolve(r, kTableAttributes, get_u16(buf + kNodeMemberOrOp)));
    } else {
        set_error(kErrUnknownElement);
        return Element::Failure;
    }
    if (input_lists) {
        if (!read_references(r, node->inputs, kTableNodes)) {
            return Element::Failure;
        }
        // The inputs of attribute nodes are derived; the link rebuild
        // makes them again.
        if (node->kind == NODE_ATTRIBUTE) {
            objlist_clear(node->inputs);
        }
    }
    return Element::Read;
}

Element read_rule_set(Reader& r, const OpenedObject<RuleSet>& opened) {
    RuleSet* rs = opened.object;
    const std::uint8_t* buf = opened.buf;
    const std::size_t shift = opened.shift;
    copy_text(rs->name, buf + kRsName, kNameSize, kNameChars);
    rs->edit_mode = opened.new_layout ? get_i16(buf + kRsEditMode) : 0;
    rs->net_x = get_i16(buf + kRsNetX - shift);
    rs->net_y = get_i16(buf + kRsNetY - shift);
    if (!join(r, kRuleSetRecord, opened, r.project->rule_sets)) {
        return Element::Failure;
    }
    const bool has_inputs = get_u16(buf + kRsHasInputs - shift) != 0;
    const bool has_outputs = get_u16(buf + kRsHasOutputs - shift) != 0;
    const bool has_nodes = get_u16(buf + kRsHasNodes - shift) != 0;
    if (!create_list(&rs->aux) || (has_inputs && !create_list(&rs->inputs)) ||
        (has_outputs && !create_list(&rs->outputs)) || (has_nodes && !create_list(&rs->nodes))) {
        return Element::Failure;
    }
    if ((has_inputs && !read_references(r, rs->inputs, kTableVariables)) ||
        (has_outputs && !read_references(r, rs->outputs, kTableVariables)) ||
        (has_nodes && !read_objects<FuzzyOp>(r, kNodeRecord, [&](const auto& opened) {
             return read_node(r, rs, opened);
         }))) {
        return Element::Failure;
    }
    const auto text_size =
        opened.new_layout ? static_cast<std::uint16_t>(get_u32(buf + kRsTextSize) & 0xFFFF) : 0;
    if (text_size != 0) {
        rs->text = mem_alloc(text_size);
        if (!rs->text) {
            set_error(kErrMemory);
            return Element::Failure;
        }
        rs->text_size = text_size;
        if (!read_record(r, kTagTextBlock, static_cast<std::uint8_t*>(rs->text), text_size)) {
            return Element::Failure;
        }
    }
    for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
        node->rule_set = rs;
    }
    return Element::Read;
}

bool read_header(Reader& r) {
    std::uint16_t magic = 0;
    if (!read_field(r, 0, nullptr, 0, &magic)) {
        return false;
    }
    if (magic == kTagMagicNew) {
        r.new_format = true;
    } else if (magic != kTagMagicOld) {
        return set_error(kErrUnexpectedField);
    }
    std::uint8_t buf[kHeaderNewSize];
    const std::uint8_t* sizes = buf;
    if (r.new_format) {
        if (!read_record(r, kTagHeaderNew, buf, kHeaderNewSize)) {
            return false;
        }
        r.flags = get_u32(buf + kHeaderNewFlags);
        if (!(r.flags & kFlagValid) || (r.flags & ~kFlagsKnown)) {
            r.flags_rejected = true;
            return false;
        }
        const std::uint16_t levels = get_u16(buf + kHeaderNewGradeLevels);
        // Fewer than two levels leave no grade step: S = levels - 1 would be
        // 0 or wrap, and the engine divides by it.
        if (levels < 2) {
            return set_error(kErrFileResolution);
        }
        grade_levels = levels;
        sizes = buf + kHeaderNewTables;
    } else {
        if (!read_record(r, kTagHeaderOld, buf, kHeaderOldSize)) {
            return false;
        }
        r.flags = 0;
    }
    for (int t = 0; t < kTableCount; ++t) {
        id_table_init(&r.tables[t], get_u16(sizes + 2 * t));
    }
    return true;
}

// Steps 1 to 4: everything up to the end of the rule-set list.
bool read_body(Reader& r) {
    if (!read_header(r)) {
        return false;
    }
    std::uint8_t buf[kProjectSize];
    if (!read_record(r, kTagProject, buf, sizeof buf)) {
        return false;
    }
    Project* p = r.project;
    const bool has_info = get_u16(buf) != 0;
    const bool has_variables = get_u16(buf + 2) != 0;
    const bool has_rule_sets = get_u16(buf + 4) != 0;
    if (has_info) {
        p->info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
        if (!p->info) {
            return set_error(kErrMemory);
        }
    }
    if ((has_variables && !create_list(&p->variables)) ||
        (has_rule_sets && !create_list(&p->rule_sets))) {
        return false;
    }
    if (has_info) {
        std::uint8_t d[kDescriptionSize];
        if (!read_record(r, kTagDescription, d, sizeof d)) {
            return false;
        }
        ProjectInfo* info = p->info;
        copy_text(info->name, d + kInfoName.offset, kInfoName.size, kInfoNameChars);
        copy_text(info->directory, d + kInfoDirectory.offset, kInfoDirectory.size, kDirectoryChars);
        copy_text(info->description, d + kInfoDescription.offset, kInfoDescription.size,
                  kDescriptionChars);
        copy_text(info->author, d + kInfoAuthor.offset, kInfoAuthor.size, kAuthorChars);
        copy_text(info->department, d + kInfoDepartment.offset, kInfoDepartment.size,
                  kDepartmentChars);
        copy_text(info->start_date, d + kInfoStartDate.offset, kInfoStartDate.size, kDateChars);
        copy_text(info->last_edit_date, d + kInfoLastEditDate.offset, kInfoLastEditDate.size,
                  kDateChars);
    }
    if (has_variables && !read_objects<Variable>(r, kVariableRecord, [&](const auto& opened) {
            return read_variable(r, opened);
        })) {
        return false;
    }
    if (has_rule_sets && !read_objects<RuleSet>(r, kRuleSetRecord, [&](const auto& opened) {
            return read_rule_set(r, opened);
        })) {
        return false;
    }
    // An object that was referred to but never defined would stay a
    // zero-filled record that nothing owns.
    constexpr std::int16_t kUndefined[kTableCount] = {0, kErrVariableId, kErrAttributeId,
                                                      kErrRuleSetId, kErrNodeId};
    for (int t : {kTableVariables, kTableAttributes, kTableRuleSets, kTableNodes}) {
        const IdTable& table = r.tables[t];
        for (std::size_t i = 0; i < table.slots.size(); ++i) {
            if (table.slots[i] && !table.defined[i]) {
                return set_error(kUndefined[t]);
            }
        }
    }
    return true;
}

// Frees the objects that were only referred to (zero-filled, without lists).
void free_undefined(Reader& r) {
    for (IdTable& table : r.tables) {
        for (std::size_t i = 0; i < table.slots.size(); ++i) {
            if (table.slots[i] && !table.defined[i]) {
                mem_free(table.slots[i]);
            }
        }
        table = IdTable{};
    }
}

// True when some node can reach itself through its inputs: the engine
// evaluates a node by evaluating its inputs first and would never end.
bool has_cycle(const Project* project) {
    // Every node reached, numbered in the order met: the rule sets' nodes
    // first, then any input found outside them.
    std::vector<const FuzzyOp*> nodes;
    std::unordered_map<const FuzzyOp*, std::size_t> number;
    const auto number_of = [&](const FuzzyOp* node) {
        const auto [at, added] = number.emplace(node, nodes.size());
        if (added) {
            nodes.push_back(node);
        }
        return at->second;
    };
    for (const RuleSet* rs : objlist_items<RuleSet>(project->rule_sets)) {
        for (const FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
            number_of(node);
        }
    }
    std::vector<std::vector<std::size_t>> inputs;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::vector<std::size_t> of_node;
        if (nodes[i]->inputs) {
            for (const FuzzyOp* input : objlist_items<FuzzyOp>(nodes[i]->inputs)) {
                of_node.push_back(number_of(input));
            }
        }
        inputs.push_back(std::move(of_node));
    }
    return input_cycle_find(inputs) != kNoCycle;
}

// Step 8: bytes from here to the end of the file become the trailing block
// when there are 2 .. 32767 of them.
bool read_trailing(Reader& r) {
    const std::size_t count = r.size - r.pos;
    if (count < kTrailingMin || count > kTrailingMax) {
        return true;
    }
    const auto size = static_cast<std::uint16_t>(count - 2);
    r.project->extra_data = mem_alloc(size);
    if (!r.project->extra_data) {
        return set_error(kErrMemory);
    }
    r.project->extra_size = size;
    return read_record(r, kTagTrailing, static_cast<std::uint8_t*>(r.project->extra_data), size);
}

void fail_read(Reader& r, bool show) {
    if (show) {
        error_box_context_main(current_error, ERR_CTX_LOAD);
    }
    failure_reason = current_error      ? current_error
                     : r.flags_rejected ? kErrNewerVersion
                                        : kErrUnknownElement;
}

// Freeing a project walks its lists with iterators, which take memory; a
// read that failed for want of memory could then not free what it built.
// Room for the deepest walk (variables, attributes, points, and one more)
// is kept aside while reading and given back just before a teardown.
class TeardownReserve {
  public:
    TeardownReserve() {
        for (void*& block : blocks_) {
            block = mem_alloc(sizeof(ObjIter));
        }
    }
    ~TeardownReserve() { release(); }
    bool held() const {
        for (void* block : blocks_) {
            if (!block) {
                return false;
            }
        }
        return true;
    }
    TeardownReserve(const TeardownReserve&) = delete;
    TeardownReserve& operator=(const TeardownReserve&) = delete;
    void release() {
        for (void*& block : blocks_) {
            if (block) {
                mem_free(block);
                block = nullptr;
            }
        }
    }

  private:
    void* blocks_[4];
};

// Reads from the source set in r.
std::int16_t read_project(Project* project, Reader& r) {
    current_error = 0;
    failure_reason = 0;
    last_was_old = false;
    if (!project) {
        return 0;
    }
    KillProject(project);
    r.project = project;
    TeardownReserve reserve;
    if (!reserve.held()) {
        current_error = kErrMemory;
        fail_read(r, true);
        return 0;
    }
    if (!read_body(r)) {
        // Whatever hangs in the project goes first: its lists may still
        // name the undefined objects.
        reserve.release();
        KillProject(project);
        free_undefined(r);
        fail_read(r, true);
        return 0;
    }
    free_undefined(r);
    for (RuleSet* rs : objlist_items<RuleSet>(project->rule_sets)) {
        if (rs->edit_mode == 0) {
            ruleset_fix_edit_mode(rs);
        }
    }
    if (!link_rebuild(project)) {
        reserve.release();
        KillProject(project);
        fail_read(r, false);
        return 0;
    }
    if (has_cycle(project)) {
        reserve.release();
        KillProject(project);
        current_error = kErrUnknownElement;
        fail_read(r, true);
        return 0;
    }
    if (!read_trailing(r)) {
        reserve.release();
        KillProject(project);
        fail_read(r, false);
        return 0;
    }
    last_was_old = !r.new_format;
    // The fields above were filled in directly, not through the model.
    project_touch();
    return 1;
}

}  // namespace

std::int16_t project_read_bytes(Project* project, const std::uint8_t* data, std::size_t size) {
    Reader r{};
    r.data = data;
    r.size = data ? size : 0;
    return read_project(project, r);
}

std::int16_t project_read(Project* project, const char* path) {
    std::string bytes;
    const FileStatus status = read_bounded_file(path, kProjectReadLimit, &bytes);
    if (status != FileStatus::ok) {
        // Nothing was read: the project stays as it was.
        const std::int16_t code = status == FileStatus::failed ? kErrAccess : kErrOpen;
        current_error = code;
        failure_reason = code;
        last_was_old = false;
        error_box_context_main(code, ERR_CTX_LOAD);
        return 0;
    }
    return project_read_bytes(project, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              bytes.size());
}

std::int16_t project_read_error() {
    return current_error;
}

std::int16_t project_read_reason() {
    return failure_reason;
}

bool project_read_was_old_format() {
    return last_was_old;
}
