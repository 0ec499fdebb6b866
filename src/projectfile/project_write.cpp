// The ".FP" writer: the new generation with every layout flag set (new
// variables, node inputs as reference lists, new rule sets). Ids come from
// the id tables in the order the records stand in the file, so a file that
// is read and written again comes out byte for byte the same.

#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"
#include "projectfile/fp_format.h"
#include "projectfile/id_table.h"
#include "projectfile/project_file.h"

using namespace fp;

namespace {

// Holds the outcome of the latest write only and is shared by all calls. project_write_bytes()
// resets it to 0 on entry and sets it on failure; fail_write() sets it for project_write().
std::int16_t write_error = 0;

// Serialises one project into the caller's vector by appending only. Ids and table sizes are
// settled before the first byte, because the header carries the sizes and a variable refers to
// rule sets that stand later in the file.
class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>* out) : out_(out) {}

    // Both checks run before anything is appended, but a later step can still return false with
    // half a file in the buffer; project_write_bytes() clears it then.
    bool write(const Project* p) {
        if (!readable(p) || !assign_ids(p)) {
            return false;
        }
        tag(kTagMagicNew);
        std::uint8_t* h = record(kTagHeaderNew, kHeaderNewSize);
        put_u32(h + kHeaderNewFlags, kFlagsWritten);
        for (int t = 0; t < kTableCount; ++t) {
            // Each size takes two bytes, so table t sits at offset 2 * t from the start of the
            // array. The cast loses nothing, since assign_ids() has refused counts above
            // UINT16_MAX.
            put_u16(h + kHeaderNewTables + 2 * t, static_cast<std::uint16_t>(sizes_[t]));
        }
        put_u16(h + kHeaderNewGradeLevels, grade_levels);
        std::uint8_t* pr = record(kTagProject, kProjectSize);
        put_u16(pr, p->info != nullptr);
        // The flag records whether the list exists, not whether it has items. A null list gives 0
        // and no end tag; an empty one gives 1 followed directly by its end tag.
        put_u16(pr + 2, p->variables != nullptr);
        put_u16(pr + 4, p->rule_sets != nullptr);
        if (p->info) {
            write_info(*p->info);
        }
        if (p->variables) {
            for (const Variable* v : objlist_items<Variable>(p->variables)) {
                if (!write_variable(*v)) {
                    return false;
                }
            }
            tag(kTagEndOfList);
        }
        if (p->rule_sets) {
            for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
                if (!write_rule_set(*rs)) {
                    return false;
                }
            }
            tag(kTagEndOfList);
        }
        // Needs both a pointer and a size, so an empty block leaves no tag behind. The bytes are
        // copied as they are.
        if (p->extra_data && p->extra_size) {
            std::uint8_t* block = record(kTagTrailing, p->extra_size);
            std::memcpy(block, p->extra_data, p->extra_size);
        }
        return true;
    }

  private:
    // The grid sizes the reader refuses (the engine would divide by zero):
    // such a file could not be opened again.
    static bool readable(const Project* p) {
        if (grade_levels < 2) {
            return false;
        }
        for (const Variable* v : objlist_items<Variable>(p->variables)) {
            // Both limits are themselves allowed values.
            if (v->resolution < kResolutionMin || v->resolution > kResolutionMax) {
                return false;
            }
        }
        return true;
    }

    // Every object the project owns gets its id in file order; a reference
    // to anything else cannot be written.
    bool assign_ids(const Project* p) {
        std::size_t counts[kTableCount] = {};
        for (const Variable* v : objlist_items<Variable>(p->variables)) {
            ++counts[kTableVariables];
            // Members are counted across all variables, and nodes below across all rule sets. Two
            // variables with 3 and 2 members need one table of 5, and the second variable's first
            // member is the fourth to get an id.
            counts[kTableAttributes] += static_cast<std::size_t>(objlist_count(v->members));
        }
        for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
            ++counts[kTableRuleSets];
            counts[kTableNodes] += static_cast<std::size_t>(objlist_count(rs->nodes));
        }
        for (int t = 0; t < kTableCount; ++t) {
            // Ids and table sizes are stored in 16 bits, so 65535 objects in a table is the most
            // that can be written.
            if (counts[t] > UINT16_MAX) {
                return false;
            }
            // Kept for the header and for the duplicate check at the end: one variable listed
            // twice counts 2 here but takes only one id, so the sizes differ and the write is
            // refused.
            sizes_[t] = counts[t];
            id_table_init(&tables_[t], static_cast<std::uint16_t>(counts[t]));
        }
        for (const Variable* v : objlist_items<Variable>(p->variables)) {
            if (id(kTableVariables, v) <= 0) {
                return false;
            }
            for (const Member* m : objlist_items<Member>(v->members)) {
                if (id(kTableAttributes, m) <= 0) {
                    return false;
                }
            }
        }
        for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
            if (id(kTableRuleSets, rs) <= 0) {
                return false;
            }
            for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
                if (id(kTableNodes, n) <= 0) {
                    return false;
                }
            }
        }
        // An object listed twice would be written twice under one id.
        return tables_[kTableVariables].ids.size() == sizes_[kTableVariables] &&
               tables_[kTableAttributes].ids.size() == sizes_[kTableAttributes] &&
               tables_[kTableRuleSets].ids.size() == sizes_[kTableRuleSets] &&
               tables_[kTableNodes].ids.size() == sizes_[kTableNodes];
    }

    // Serves both to hand out ids in assign_ids() and to look them up while writing. Zero or less
    // means failure; the casts that skip this test concern objects that assign_ids() has already
    // numbered.
    std::int32_t id(int table, const void* object) {
        return sim_tablegetid(&tables_[table], object);
    }

    void tag(std::uint16_t t) {
        const std::size_t at = out_->size();
        out_->resize(at + 2);
        // data() is read again after the resize, which may have moved the buffer; only the offset
        // survives it.
        put_u16(out_->data() + at, t);
    }

    // Appends a tag and `size` zero bytes; the pointer to them is valid
    // until the next append.
    std::uint8_t* record(std::uint16_t t, std::size_t size) {
        tag(t);
        const std::size_t at = out_->size();
        // The zero fill gives a fixed value to any byte of the record that the caller doesn't set.
        out_->resize(at + size, 0);
        return out_->data() + at;
    }

    // A list of references; false when one names no object of the project.
    bool references(const ObjList* list, int table) {
        for (const void* object : objlist_items<void>(list)) {
            const std::int32_t ref = id(table, object);
            if (ref <= 0) {
                return false;
            }
            put_u16(record(kTagReference, kReferenceSize), static_cast<std::uint16_t>(ref));
        }
        tag(kTagEndOfList);
        return true;
    }

    void write_info(const ProjectInfo& info) {
        std::uint8_t* d = record(kTagDescription, kDescriptionSize);
        auto field = [&](const TextField& f, const char* text) {
            cp1252_encode_field(text, d + f.offset, f.size);
        };
        field(kInfoName, info.name);
        field(kInfoDirectory, info.directory);
        field(kInfoDescription, info.description);
        field(kInfoAuthor, info.author);
        field(kInfoDepartment, info.department);
        field(kInfoStartDate, info.start_date);
        field(kInfoLastEditDate, info.last_edit_date);
    }

    bool write_variable(const Variable& v) {
        // All fields have to be set through b before the first member or reference is appended,
        // because that may move the buffer and leave b dangling.
        std::uint8_t* b = record(kTagVariable, kVariableNewSize);
        cp1252_encode_field(v.name, b + kVarName, kNameSize);
        cp1252_encode_field(v.unit, b + kVarUnit, kNameSize);
        put_u16(b + kVarId, static_cast<std::uint16_t>(id(kTableVariables, &v)));
        put_i16(b + kVarNetX, v.net_x);
        put_i16(b + kVarNetY, v.net_y);
        put_i16(b + kVarKind, v.kind);
        put_i16(b + kVarDefuzzify, v.defuzzify_method);
        put_i16(b + kVarCurveType, v.curve_type);
        put_double(b + kVarLower, v.lower_bound);
        put_double(b + kVarUpper, v.upper_bound);
        put_u16(b + kVarResolution, v.resolution);
        put_double(b + kVarStep, v.step);
        put_u16(b + kVarValueIndex, v.value_index);
        put_u16(b + kVarHasMembers, v.members != nullptr);
        put_u16(b + kVarHasInputOf, v.input_of != nullptr);
        put_u16(b + kVarHasOutputOf, v.output_of != nullptr);
        put_i16(b + kVarDataSource, v.data_source);
        cp1252_encode_field(v.dll_name, b + kVarDllName, kVarDllNameSize);
        cp1252_encode_field(v.channel_name, b + kVarChannelName, kVarChannelNameSize);
        put_i16(b + kVarChannelId, v.channel_id);
        if (v.members) {
            for (const Member* m : objlist_items<Member>(v.members)) {
                if (!write_member(*m)) {
                    return false;
                }
            }
            tag(kTagEndOfList);
        }
        // The rule sets in output_of go out before those in input_of, although the flags above are
        // set the other way round. Swapping the operands would change the file layout. A null list
        // writes nothing, as its flag is 0.
        return (!v.output_of || references(v.output_of, kTableRuleSets)) &&
               (!v.input_of || references(v.input_of, kTableRuleSets));
    }

    bool write_member(const Member& m) {
        std::uint8_t* b = record(kTagAttribute, kAttributeSize);
        cp1252_encode_field(m.name, b + kAttrName, kNameSize);
        put_u16(b + kAttrId, static_cast<std::uint16_t>(id(kTableAttributes, &m)));
        put_u16(b + kAttrGrade, m.grade);
        put_i16(b + kAttrColour, m.colour_index);
        put_u16(b + kAttrHasPoints, m.points != nullptr);
        put_u16(b + kAttrHasSources, m.sources != nullptr);
        if (m.points) {
            for (const MBPoint* pt : objlist_items<MBPoint>(m.points)) {
                // From here on b may be dangling; the member's own fields are complete by now, and
                // each point fills its own fresh record.
                std::uint8_t* pb = record(kTagPoint, kPointSize);
                put_u16(pb + kPointX, pt->x);
                put_u16(pb + kPointY, pt->y);
            }
            tag(kTagEndOfList);
        }
        return !m.sources || references(m.sources, kTableNodes);
    }

    bool write_rule_set(const RuleSet& rs) {
        std::uint8_t* b = record(kTagRuleSet, kRuleSetNewSize);
        cp1252_encode_field(rs.name, b + kRsName, kNameSize);
        put_u16(b + kRsId, static_cast<std::uint16_t>(id(kTableRuleSets, &rs)));
        put_i16(b + kRsEditMode, rs.edit_mode);
        put_i16(b + kRsNetX, rs.net_x);
        put_i16(b + kRsNetY, rs.net_y);
        put_u16(b + kRsHasInputs, rs.inputs != nullptr);
        put_u16(b + kRsHasOutputs, rs.outputs != nullptr);
        put_u16(b + kRsHasNodes, rs.nodes != nullptr);
        // A null text forces the size to 0, whatever text_size says, so the size in the record and
        // the block after the nodes agree.
        const std::uint16_t text_size = rs.text ? rs.text_size : 0;
        put_u32(b + kRsTextSize, text_size);
        if ((rs.inputs && !references(rs.inputs, kTableVariables)) ||
            (rs.outputs && !references(rs.outputs, kTableVariables))) {
            return false;
        }
        if (rs.nodes) {
            for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs.nodes)) {
                if (!write_node(*n)) {
                    return false;
                }
            }
            tag(kTagEndOfList);
        }
        if (text_size) {
            std::memcpy(record(kTagTextBlock, text_size), rs.text, text_size);
        }
        return true;
    }

    bool write_node(const FuzzyOp& n) {
        // Tested before the record is appended, as the kind decides how the shared field below is
        // to be read.
        if (n.kind != NODE_ATTRIBUTE && n.kind != NODE_OPERATOR) {
            return false;
        }
        // Stays 0 for an attribute node without a member. No real member can have that value,
        // since assign_ids() accepts only ids above 0.
        std::int32_t member_id = 0;
        if (n.kind == NODE_ATTRIBUTE && n.member) {
            member_id = id(kTableAttributes, n.member);
            if (member_id <= 0) {
                return false;
            }
        }
        std::uint8_t* b = record(kTagNode, kNodeSize);
        put_u16(b + kNodeId, static_cast<std::uint16_t>(id(kTableNodes, &n)));
        put_i16(b + kNodeKind, n.kind);
        put_i16(b + kNodeRole, n.role);
        put_i16(b + kNodeCol, n.col);
        put_i16(b + kNodeRow, n.row);
        if (n.kind == NODE_ATTRIBUTE) {
            // The same two bytes hold a member id for an attribute node and the operator type for
            // an operator node.
            put_u16(b + kNodeMemberOrOp, static_cast<std::uint16_t>(member_id));
        } else {
            put_i16(b + kNodeMemberOrOp, n.op_type);
            if (n.op_type == OP_WEIGHT || n.op_type == OP_GAMMA) {
                // Only these two operators are followed by a parameter record; for others n.param
                // is not written. This append may invalidate b, so it comes after the last field.
                put_double(record(kTagNodeParam, kNodeParamSize), n.param);
            }
        }
        // The inputs of attribute nodes are derived from the attributes'
        // sources when the file is read.
        if (n.kind == NODE_ATTRIBUTE || !n.inputs) {
            // The end tag is written even without inputs, because no flag in the node record tells
            // whether a list follows. Null and empty inputs therefore look the same in the file.
            tag(kTagEndOfList);
            return true;
        }
        return references(n.inputs, kTableNodes);
    }

    std::vector<std::uint8_t>* out_;
    // Indexed by the kTable constants, as is sizes_. Filled by assign_ids(), which has to succeed
    // before any record is written.
    IdTable tables_[kTableCount];
    std::size_t sizes_[kTableCount] = {};
};

// Returns 0 so that project_write() can record, report and return a failure in one statement.
std::int16_t fail_write(std::int16_t code) {
    write_error = code;
    error_box_context_main(code, ERR_CTX_SAVE);
    return 0;
}

}  // namespace

// Returns 1 on success and 0 on failure, without an error box. After a failed write the vector is
// empty, never partly filled, and every cause ends up as kErrWrite.
std::int16_t project_write_bytes(const Project* project, std::vector<std::uint8_t>* out) {
    write_error = 0;
    if (!project || !out) {
        write_error = kErrWrite;
        return 0;
    }
    out->clear();
    if (!Writer(out).write(project)) {
        out->clear();
        write_error = kErrWrite;
        return 0;
    }
    return 1;
}

std::int16_t project_write(const Project* project, const char* path) {
    std::vector<std::uint8_t> bytes;
    if (!path || !*path) {
        return fail_write(kErrOpenForWrite);
    }
    if (!project_write_bytes(project, &bytes)) {
        return fail_write(kErrWrite);
    }
    switch (safe_file_write(path, bytes.data(), bytes.size())) {
        case FileStatus::ok:
            return 1;
        case FileStatus::failed:
        case FileStatus::no_space:
        case FileStatus::too_large:
            return fail_write(kErrWrite);
        default:
            return fail_write(kErrOpenForWrite);
    }
}

std::int16_t project_write_error() {
    return write_error;
}
