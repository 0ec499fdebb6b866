// The ".FP" reader. Every record goes through read_field(); objects are
// resolved through the id tables, so references may come before the record
// that fills the object. A file is read record by record as it comes (a
// device that never ends is refused at its first record).
//
// Ownership while reading: an object joins its owner's list as soon as its
// own record is read (before its sub-lists), so whatever a failed read built
// hangs in the project and KillProject frees it. Objects only referred to
// are zero-filled records without lists; a read that fails frees them from
// the tables, and a read that would succeed with one of them left fails
// with the error code of its kind instead.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"
#include "projectfile/fp_format.h"
#include "projectfile/id_table.h"
#include "projectfile/project_file.h"

using namespace fp;

namespace {

// What an element reader tells the list reader.
enum class Element : std::uint16_t { End = 0x0200, Read = 0x1122, Failure = 0x7999 };

// The process-wide state of the last read.
std::int16_t current_error = 0;
std::int16_t failure_reason = 0;
bool last_was_old = false;

// The bytes come from memory or from an open file.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    std::FILE* file;  // when set, the source instead of data
    bool io_error;    // the file reported a read error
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

void short_read(const Reader& r) {
    current_error = r.io_error ? kErrAccess : kErrShortFile;
}

// Reads one record: the tag (handed back in *tag) and, when the tag is the
// expected one, `size` payload bytes into buf. A size of 0 (the magic) takes
// any tag; so do 0 and the end-of-list tag, which come back without a
// payload. Any other tag fails with error code 4.
// Reads `size` bytes into buf; false (with error code 11 or 12) when fewer
// are left.
bool take(Reader& r, std::uint8_t* buf, std::size_t size) {
    if (r.file) {
        if (std::fread(buf, 1, size, r.file) == size) {
            return true;
        }
        r.io_error = std::ferror(r.file) != 0;
    } else if (r.size - r.pos >= size) {
        std::memcpy(buf, r.data + r.pos, size);
        r.pos += size;
        return true;
    } else {
        r.pos = r.size;
    }
    short_read(r);
    return false;
}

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

bool read_points(Reader& r, ObjList* points) {
    for (;;) {
        auto* point = static_cast<MBPoint*>(mem_alloc(sizeof(MBPoint)));
        if (!point) {
            return set_error(kErrMemory);
        }
        std::uint8_t buf[kPointSize];
        std::uint16_t tag = 0;
        bool ok = read_field(r, kTagPoint, buf, sizeof buf, &tag);
        if (ok && tag == kTagEndOfList) {
            mem_free(point);
            return true;
        }
        if (ok && tag != kTagPoint) {
            ok = set_error(kErrUnexpectedField);
        }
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
        std::uint16_t tag = 0;
        if (!read_field(r, kTagReference, buf, sizeof buf, &tag)) {
            return Element::Failure;
        }
        if (tag == kTagEndOfList) {
            return Element::End;
        }
        if (tag != kTagReference) {
            set_error(kErrUnexpectedField);
            return Element::Failure;
        }
        void* object = resolve(r, table, get_u16(buf));
        if (!objlist_append(list, object)) {
            set_error(kErrMemory);
            return Element::Failure;
        }
        return Element::Read;
    });
}

Element read_attribute(Reader& r, Variable* variable) {
    std::uint8_t buf[kAttributeSize];
    std::uint16_t tag = 0;
    if (!read_field(r, kTagAttribute, buf, sizeof buf, &tag)) {
        return Element::Failure;
    }
    if (tag == kTagEndOfList) {
        return Element::End;
    }
    if (tag != kTagAttribute) {
        set_error(kErrUnexpectedField);
        return Element::Failure;
    }
    const std::uint16_t id = get_u16(buf + kAttrId);
    auto* member = static_cast<Member*>(claim(r, kTableAttributes, id));
    if (!member) {
        set_error(kErrAttributeId);
        return Element::Failure;
    }
    copy_text(member->name, buf + kAttrName, kNameSize, kNameChars);
    member->grade = get_u16(buf + kAttrGrade);
    member->colour_index = get_i16(buf + kAttrColour);
    if (!objlist_append(variable->members, member)) {
        unclaim(r, kTableAttributes, id);
        set_error(kErrMemory);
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

Element read_variable(Reader& r) {
    const bool new_layout = (r.flags & kFlagNewVariables) != 0;
    const std::size_t size = new_layout ? kVariableNewSize : kVariableOldSize;
    const std::size_t shift = new_layout ? 0 : kVarOldShift;
    std::uint8_t buf[kVariableNewSize];
    std::uint16_t tag = 0;
    if (!read_field(r, kTagVariable, buf, size, &tag)) {
        return Element::Failure;
    }
    if (tag == kTagEndOfList) {
        return Element::End;
    }
    if (tag != kTagVariable) {
        set_error(kErrUnexpectedField);
        return Element::Failure;
    }
    const std::uint16_t id = get_u16(buf + kVarId);
    auto* v = static_cast<Variable*>(claim(r, kTableVariables, id));
    if (!v) {
        set_error(kErrVariableId);
        return Element::Failure;
    }
    copy_text(v->name, buf + kVarName, kNameSize, kNameChars);
    copy_text(v->unit, buf + kVarUnit, kNameSize, kNameChars);
    v->net_x = get_i16(buf + kVarNetX);
    v->net_y = get_i16(buf + kVarNetY);
    v->kind = get_i16(buf + kVarKind);
    v->defuzzify_method = new_layout ? get_i16(buf + kVarDefuzzify) : 0;
    v->curve_type = new_layout ? get_i16(buf + kVarCurveType) : 0;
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
    if (!objlist_append(r.project->variables, v)) {
        unclaim(r, kTableVariables, id);
        set_error(kErrMemory);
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
    if (has_members && !read_list([&] { return read_attribute(r, v); })) {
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

Element read_node(Reader& r, RuleSet* rule_set) {
    std::uint8_t buf[kNodeSize];
    std::uint16_t tag = 0;
    if (!read_field(r, kTagNode, buf, sizeof buf, &tag)) {
        return Element::Failure;
    }
    if (tag == kTagEndOfList) {
        return Element::End;
    }
    if (tag != kTagNode) {
        set_error(kErrUnexpectedField);
        return Element::Failure;
    }
    const std::uint16_t id = get_u16(buf + kNodeId);
    auto* node = static_cast<FuzzyOp*>(claim(r, kTableNodes, id));
    if (!node) {
        set_error(kErrNodeId);
        return Element::Failure;
    }
    node->kind = get_i16(buf + kNodeKind);
    node->role = get_i16(buf + kNodeRole);
    node->col = get_i16(buf + kNodeCol);
    node->row = get_i16(buf + kNodeRow);
    node->rule_set = nullptr;
    if (!objlist_append(rule_set->nodes, node)) {
        unclaim(r, kTableNodes, id);
        set_error(kErrMemory);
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

Element read_rule_set(Reader& r) {
    const bool new_layout = (r.flags & kFlagNewRuleSets) != 0;
    const std::size_t size = new_layout ? kRuleSetNewSize : kRuleSetOldSize;
    const std::size_t shift = new_layout ? 0 : kRsOldShift;
    std::uint8_t buf[kRuleSetNewSize];
    std::uint16_t tag = 0;
    if (!read_field(r, kTagRuleSet, buf, size, &tag)) {
        return Element::Failure;
    }
    if (tag == kTagEndOfList) {
        return Element::End;
    }
    if (tag != kTagRuleSet) {
        set_error(kErrUnexpectedField);
        return Element::Failure;
    }
    const std::uint16_t id = get_u16(buf + kRsId);
    auto* rs = static_cast<RuleSet*>(claim(r, kTableRuleSets, id));
    if (!rs) {
        set_error(kErrRuleSetId);
        return Element::Failure;
    }
    copy_text(rs->name, buf + kRsName, kNameSize, kNameChars);
    rs->edit_mode = new_layout ? get_i16(buf + kRsEditMode) : 0;
    rs->net_x = get_i16(buf + kRsNetX - shift);
    rs->net_y = get_i16(buf + kRsNetY - shift);
    if (!objlist_append(r.project->rule_sets, rs)) {
        unclaim(r, kTableRuleSets, id);
        set_error(kErrMemory);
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
        (has_nodes && !read_list([&] { return read_node(r, rs); }))) {
        return Element::Failure;
    }
    const auto text_size =
        new_layout ? static_cast<std::uint16_t>(get_u32(buf + kRsTextSize) & 0xFFFF) : 0;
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
    if (has_variables && !read_list([&] { return read_variable(r); })) {
        return false;
    }
    if (has_rule_sets && !read_list([&] { return read_rule_set(r); })) {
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

// Step 7: the derived links. For every attribute M of a variable and every
// rule set R that writes the variable: the sources of M in R become inputs
// of M's node in R; then every node of R is made an output of each of its
// inputs; then the lists of R's nodes are sorted by (row, col).
//
// The same lists, without the cost of the literal passes (a file may name
// a rule set thousands of times, or give a node thousands of outputs):
// "when missing" is looked up in hash sets; a pass after the first over R
// only visits the node that gained inputs; and the sorts are put off to the
// end. That is exact because the sort is stable: sorting, appending and
// sorting again gives what one sort of everything gives, so a list only
// needs to remember how far it reached at its last sort, and nothing reads
// a list of R's nodes in order before R's first pass.
class LinkRebuild {
  public:
    bool run(Project* project) {
        for (Variable* v : objlist_items<Variable>(project->variables)) {
            std::vector<RuleSet*> all;
            std::vector<RuleSet*> distinct;
            std::unordered_set<const RuleSet*> in_distinct;
            for (RuleSet* rs : objlist_items<RuleSet>(v->output_of)) {
                all.push_back(rs);
                if (in_distinct.insert(rs).second) {
                    distinct.push_back(rs);
                }
            }
            for (Member* m : objlist_items<Member>(v->members)) {
                // A rule set named again in this round only sorts again;
                // that can matter only while some first pass (which may
                // append to other rule sets' lists) is still to come.
                bool first_pending = false;
                for (const RuleSet* rs : distinct) {
                    first_pending = first_pending || !passed_.count(rs);
                }
                std::unordered_map<const RuleSet*, std::vector<FuzzyOp*>> sources;
                for (FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
                    sources[s->rule_set].push_back(s);
                }
                std::unordered_set<const RuleSet*> seen;
                for (RuleSet* rs : first_pending ? all : distinct) {
                    if (!seen.insert(rs).second) {
                        sorted_now(rs);
                        continue;
                    }
                    if (!rebuild(m, rs, sources[rs])) {
                        return false;
                    }
                }
            }
        }
        finish_sorts();
        return true;
    }

  private:
    using NodeSet = std::unordered_set<const FuzzyOp*>;

    // Where a node's lists stood at their last sort: the last list cell
    // then (null: the list was empty).
    struct SortedUpTo {
        const ObjNode* inputs;
        const ObjNode* outputs;
    };

    NodeSet& set_of(std::unordered_map<const FuzzyOp*, NodeSet>& sets, const FuzzyOp* node,
                    const ObjList* list) {
        auto [it, fresh] = sets.try_emplace(node);
        if (fresh) {
            for (const FuzzyOp* element : objlist_items<FuzzyOp>(list)) {
                it->second.insert(element);
            }
        }
        return it->second;
    }

    FuzzyOp* member_node(const RuleSet* rs, const Member* m) {
        auto [it, fresh] = member_nodes_.try_emplace(rs);
        if (fresh) {
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                if (node->kind == NODE_ATTRIBUTE) {
                    it->second.try_emplace(node->member, node);
                }
            }
        }
        auto found = it->second.find(m);
        return found == it->second.end() ? nullptr : found->second;
    }

    void grew(FuzzyOp* node) {
        if (grown_.insert(node).second) {
            grown_by_rule_set_[node->rule_set].push_back(node);
        }
    }

    bool add_output(FuzzyOp* input, FuzzyOp* node) {
        if (!set_of(outputs_, input, input->outputs).insert(node).second) {
            return true;
        }
        if (!objlist_append(input->outputs, node)) {
            return false;
        }
        grew(input);
        return true;
    }

    void mark_sorted(const FuzzyOp* node) {
        sorted_up_to_[node] = {node->inputs ? node->inputs->tail : nullptr,
                               node->outputs ? node->outputs->tail : nullptr};
    }

    // The end of a pass over R: R's lists are sorted as they stand. Only
    // those that grew since their last sort can have changed.
    void sorted_now(const RuleSet* rs) {
        auto it = grown_by_rule_set_.find(rs);
        if (it == grown_by_rule_set_.end()) {
            return;
        }
        for (FuzzyOp* node : it->second) {
            mark_sorted(node);
            grown_.erase(node);
        }
        it->second.clear();
    }

    bool rebuild(Member* m, RuleSet* rs, const std::vector<FuzzyOp*>& sources) {
        FuzzyOp* a = member_node(rs, m);
        if (!a) {
            return false;
        }
        NodeSet& inputs = set_of(inputs_, a, a->inputs);
        bool gained = false;
        for (FuzzyOp* source : sources) {
            if (inputs.insert(source).second) {
                if (!objlist_append(a->inputs, source)) {
                    return false;
                }
                grew(a);
                gained = true;
            }
        }
        if (passed_.insert(rs).second) {
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                for (FuzzyOp* input : objlist_items<FuzzyOp>(node->inputs)) {
                    if (!add_output(input, node)) {
                        return false;
                    }
                }
            }
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                mark_sorted(node);
            }
            sorted_now(rs);
            return true;
        }
        // The new inputs are sources in R, so only R's lists grow here.
        if (gained) {
            for (FuzzyOp* input : objlist_items<FuzzyOp>(a->inputs)) {
                if (!add_output(input, a)) {
                    return false;
                }
            }
        }
        sorted_now(rs);
        return true;
    }

    static bool before(const void* x, const void* y) {
        const auto* a = static_cast<const FuzzyOp*>(x);
        const auto* b = static_cast<const FuzzyOp*>(y);
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    }

    // Sorts the cells of `list` up to and including `last`, stably by
    // (row, col), as the model's sort would.
    static void sort_up_to(ObjList* list, const ObjNode* last) {
        if (!list || !last) {
            return;
        }
        // Most lists are in order already.
        bool in_order = true;
        for (const ObjNode* cell = list->head; cell != last && in_order; cell = cell->next) {
            in_order = !before(cell->next->data, cell->data);
        }
        if (in_order) {
            return;
        }
        std::vector<void*> items;
        for (ObjNode* cell = list->head;; cell = cell->next) {
            items.push_back(cell->data);
            if (cell == last) {
                break;
            }
        }
        std::stable_sort(items.begin(), items.end(), before);
        std::size_t i = 0;
        for (ObjNode* cell = list->head; i < items.size(); cell = cell->next) {
            cell->data = items[i++];
        }
    }

    void finish_sorts() {
        for (auto& [node, up_to] : sorted_up_to_) {
            auto* n = const_cast<FuzzyOp*>(node);
            sort_up_to(n->inputs, up_to.inputs);
            sort_up_to(n->outputs, up_to.outputs);
        }
    }

    std::unordered_map<const FuzzyOp*, NodeSet> inputs_;
    std::unordered_map<const FuzzyOp*, NodeSet> outputs_;
    std::unordered_map<const RuleSet*, std::unordered_map<const Member*, FuzzyOp*>> member_nodes_;
    std::unordered_set<const RuleSet*> passed_;
    // Nodes whose lists were appended to since their last sort, and by
    // their rule sets.
    std::unordered_set<const FuzzyOp*> grown_;
    std::unordered_map<const RuleSet*, std::vector<FuzzyOp*>> grown_by_rule_set_;
    std::unordered_map<const FuzzyOp*, SortedUpTo> sorted_up_to_;
};

// True when some node can reach itself through its inputs: the engine
// evaluates a node by evaluating its inputs first and would never end.
bool has_cycle(const Project* project) {
    enum : std::uint8_t { kOpen = 1, kDone = 2 };
    std::unordered_map<const FuzzyOp*, std::uint8_t> state;
    std::vector<std::pair<const FuzzyOp*, const ObjNode*>> stack;
    for (const RuleSet* rs : objlist_items<RuleSet>(project->rule_sets)) {
        for (const FuzzyOp* root : objlist_items<FuzzyOp>(rs->nodes)) {
            if (state[root]) {
                continue;
            }
            state[root] = kOpen;
            stack.emplace_back(root, root->inputs ? root->inputs->head : nullptr);
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (!next) {
                    state[node] = kDone;
                    stack.pop_back();
                    continue;
                }
                const auto* input = static_cast<const FuzzyOp*>(next->data);
                next = next->next;
                std::uint8_t& s = state[input];
                if (s == kOpen) {
                    return true;
                }
                if (s == 0) {
                    s = kOpen;
                    stack.emplace_back(input, input->inputs ? input->inputs->head : nullptr);
                }
            }
        }
    }
    return false;
}

// Step 8: bytes from here to the end of the file become the trailing block
// when there are 2 .. 32767 of them.
bool read_trailing(Reader& r) {
    // A file's rest is read ahead, at most one byte more than a block may
    // hold: that is enough to count it, and a pipe cannot be measured.
    std::vector<std::uint8_t> rest;
    if (r.file) {
        rest.resize(kTrailingMax + 1);
        rest.resize(std::fread(rest.data(), 1, rest.size(), r.file));
        if (std::ferror(r.file)) {
            return set_error(kErrAccess);
        }
        r.file = nullptr;
        r.data = rest.data();
        r.size = rest.size();
        r.pos = 0;
    }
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
    if (!read_body(r)) {
        // Whatever hangs in the project goes first: its lists may still
        // name the undefined objects.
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
    if (!LinkRebuild().run(project)) {
        KillProject(project);
        fail_read(r, false);
        return 0;
    }
    if (has_cycle(project)) {
        KillProject(project);
        current_error = kErrUnknownElement;
        fail_read(r, true);
        return 0;
    }
    if (!read_trailing(r)) {
        KillProject(project);
        fail_read(r, false);
        return 0;
    }
    last_was_old = !r.new_format;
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
    // Without O_NONBLOCK a FIFO nobody writes to would block the open; the
    // reads block again as usual.
    const int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const int fd_flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    std::FILE* file = fd_flags >= 0 && fcntl(fd, F_SETFL, fd_flags & ~O_NONBLOCK) == 0
                          ? fdopen(fd, "rb")
                          : nullptr;
    if (!file) {
        if (fd >= 0) {
            close(fd);
        }
        current_error = kErrOpen;
        failure_reason = kErrOpen;
        last_was_old = false;
        error_box_context_main(kErrOpen, ERR_CTX_LOAD);
        return 0;
    }
    Reader r{};
    r.file = file;
    const std::int16_t result = read_project(project, r);
    std::fclose(file);
    return result;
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
