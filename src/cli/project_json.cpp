// The project as JSON, both ways. Building goes through the file format:
// the records made from the JSON are written as the bytes of a project file
// and read back, so a built project passes every check the reader makes and
// holds exactly what a file would give (the derived links included).

#include "cli/project_json.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/input_cycle.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"
#include "projectfile/fp_format.h"
#include "projectfile/project_file.h"

using nlohmann::json;

namespace {

// --- Writing ---------------------------------------------------------------

// Positions of the nodes in their rule sets' lists: the numbers the JSON
// uses for node references.
using NodeIndex = std::unordered_map<const FuzzyOp*, int>;

NodeIndex index_nodes(const Project* p) {
    NodeIndex index;
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        int i = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            index.emplace(n, i++);
        }
    }
    return index;
}

json node_ref(const NodeIndex& index, const FuzzyOp* n) {
    auto it = index.find(n);
    return it == index.end() ? json(nullptr) : json(it->second);
}

const char kHexDigits[] = "0123456789abcdef";

std::string hex_of(const void* data, std::size_t size) {
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<const std::uint8_t*>(data)[i];
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15];
    }
    return out;
}

json info_json(const ProjectInfo* info) {
    if (!info) {
        return nullptr;
    }
    return {{"name", info->name},
            {"directory", info->directory},
            {"description", info->description},
            {"author", info->author},
            {"department", info->department},
            {"start_date", info->start_date},
            {"last_edit_date", info->last_edit_date}};
}

json member_json(const Member* m, const NodeIndex& index) {
    json points = json::array();
    for (const MBPoint* pt : objlist_items<MBPoint>(m->points)) {
        points.push_back({pt->x, pt->y});
    }
    json sources = json::array();
    for (const FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
        sources.push_back(
            {s->rule_set ? json(s->rule_set->name) : json(nullptr), node_ref(index, s)});
    }
    return {{"name", m->name},
            {"grade", m->grade},
            {"colour_index", m->colour_index},
            {"points", points},
            {"sources", sources}};
}

json variable_json(const Variable* v, const NodeIndex& index) {
    json members = json::array();
    for (const Member* m : objlist_items<Member>(v->members)) {
        members.push_back(member_json(m, index));
    }
    return {{"name", v->name},
            {"unit", v->unit},
            {"kind", v->kind},
            {"defuzzify_method", v->defuzzify_method},
            {"curve_type", v->curve_type},
            {"lower_bound", v->lower_bound},
            {"upper_bound", v->upper_bound},
            {"resolution", v->resolution},
            {"step", v->step},
            {"value_index", v->value_index},
            {"data_source", v->data_source},
            {"dll_name", v->dll_name},
            {"channel_name", v->channel_name},
            {"channel_id", v->channel_id},
            {"net_x", v->net_x},
            {"net_y", v->net_y},
            {"input_of", json_names<RuleSet>(v->input_of)},
            {"output_of", json_names<RuleSet>(v->output_of)},
            {"members", members}};
}

json node_json(const FuzzyOp* n, int i, const NodeIndex& index) {
    json member = nullptr;
    if (n->kind == NODE_ATTRIBUTE && n->member) {
        const Variable* v = n->member->variable;
        member = std::string(v ? v->name : "") + "." + n->member->name;
    }
    const bool op = n->kind == NODE_OPERATOR;
    json inputs = json::array();
    for (const FuzzyOp* x : objlist_items<FuzzyOp>(n->inputs)) {
        inputs.push_back(node_ref(index, x));
    }
    json outputs = json::array();
    for (const FuzzyOp* x : objlist_items<FuzzyOp>(n->outputs)) {
        outputs.push_back(node_ref(index, x));
    }
    return {{"index", i},
            {"kind", n->kind},
            {"role", n->role},
            {"col", n->col},
            {"row", n->row},
            {"member", member},
            {"op_type", op ? json(n->op_type) : json(nullptr)},
            {"param", op ? json(n->param) : json(nullptr)},
            {"inputs", inputs},
            {"outputs", outputs}};
}

json rule_set_json(const RuleSet* rs, const NodeIndex& index) {
    json nodes = json::array();
    int i = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
        nodes.push_back(node_json(n, i++, index));
    }
    const std::size_t text_size = rs->text ? rs->text_size : 0;
    return {{"name", rs->name},
            {"edit_mode", rs->edit_mode},
            {"net_x", rs->net_x},
            {"net_y", rs->net_y},
            {"inputs", json_names<Variable>(rs->inputs)},
            {"outputs", json_names<Variable>(rs->outputs)},
            {"text_size", text_size},
            {"text_block", hex_of(rs->text, text_size)},
            {"nodes", nodes}};
}

// --- Reading ---------------------------------------------------------------

// A failure at a JSON path; the first one ends the build.
struct Failure {
    std::string path;
    std::string what;
};

// Where a value stands in the document, for messages.
class Path {
  public:
    Path() = default;
    Path field(const char* name) const { return Path(text_.empty() ? name : text_ + "." + name); }
    Path item(std::size_t i) const { return Path(text_ + "[" + std::to_string(i) + "]"); }
    const std::string& text() const { return text_; }

  private:
    explicit Path(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Reads the fields of one JSON object, each at most once, and refuses
// fields it does not know once the object is done.
class Object {
  public:
    Object(const json& value, const Path& path, Failure* failure)
        : value_(value), path_(path), failure_(failure) {
        if (!value.is_object()) {
            fail(path, "must be an object");
        }
    }

    bool ok() const { return failure_->what.empty(); }
    const Path& path() const { return path_; }
    Failure* failure() const { return failure_; }

    // The field `name`; null when it is missing (a failure when `required`).
    const json* get(const char* name, bool required = true) {
        known_.insert(name);
        if (!ok() || !value_.is_object()) {
            return nullptr;
        }
        auto it = value_.find(name);
        if (it == value_.end()) {
            if (required) {
                fail(path_, std::string("the field \"") + name + "\" is missing");
            }
            return nullptr;
        }
        return &*it;
    }

    // Refuses a field the schema does not have.
    void finish() {
        if (!ok() || !value_.is_object()) {
            return;
        }
        for (auto it = value_.begin(); it != value_.end(); ++it) {
            if (!known_.count(it.key())) {
                fail(path_.field(it.key().c_str()), "is no field of this object");
                return;
            }
        }
    }

    bool fail(const Path& at, const std::string& what) {
        if (ok()) {
            *failure_ = {at.text(), what};
        }
        return false;
    }

    template <typename Int>
    bool integer(const char* name, Int* out, long long lo = std::numeric_limits<Int>::min(),
                 long long hi = std::numeric_limits<Int>::max()) {
        const json* v = get(name);
        if (!v) {
            return false;
        }
        const Path at = path_.field(name);
        if (!v->is_number_integer()) {
            return fail(at, "must be an integer");
        }
        // Unsigned values are compared as such: a huge one must not wrap.
        const bool in_range =
            v->is_number_unsigned()
                ? v->get<unsigned long long>() <= static_cast<unsigned long long>(hi) &&
                      (lo <= 0 ||
                       v->get<unsigned long long>() >= static_cast<unsigned long long>(lo))
                : v->get<long long>() >= lo && v->get<long long>() <= hi;
        if (!in_range) {
            return fail(
                at, "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
        }
        *out = static_cast<Int>(v->get<long long>());
        return true;
    }

    bool real(const char* name, double* out) {
        const json* v = get(name);
        if (!v) {
            return false;
        }
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            return fail(path_.field(name), "must be a finite number");
        }
        *out = v->get<double>();
        return true;
    }

    // A text field of the model: at most `chars` characters that a project
    // file can store.
    template <std::size_t N>
    bool text(const char* name, char (&field)[N], std::size_t chars) {
        const json* v = get(name);
        if (!v) {
            return false;
        }
        std::string s;
        return text_value(*v, path_.field(name), chars, &s) &&
               (text_set(field, s.c_str(), chars), true);
    }

    bool text_value(const json& v, const Path& at, std::size_t chars, std::string* out) {
        if (!v.is_string()) {
            return fail(at, "must be a string");
        }
        const std::string& s = v.get_ref<const std::string&>();
        std::size_t count = 0;
        for (std::size_t i = 0; i < s.size();) {
            char32_t c = 0;
            const std::size_t n = utf8_next(s, i, &c);
            if (n == 0 || !cp1252_can_store(c)) {
                return fail(at, "holds a character a project file cannot store");
            }
            i += n;
            ++count;
        }
        if (count > chars) {
            return fail(at, "is too long: at most " + std::to_string(chars) + " characters");
        }
        *out = s;
        return true;
    }

  private:
    // The length of the UTF-8 sequence at s[i] and its code point; 0 when
    // no valid sequence starts there (the parser has checked the text).
    static std::size_t utf8_next(const std::string& s, std::size_t i, char32_t* c) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        if (i + n > s.size()) {
            return 0;
        }
        *c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            *c = (*c << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        }
        return n;
    }

    const json& value_;
    Path path_;
    Failure* failure_;
    std::set<std::string> known_;
};

// A whole number from 0 up: parsed from text it is unsigned, made in memory
// it may be a signed integer.
bool counting(const json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0);
}

// An array field; null (and a failure) when it is missing or no array.
const json* array_field(Object& o, const char* name, bool required = true) {
    const json* v = o.get(name, required);
    if (v && !v->is_array()) {
        o.fail(o.path().field(name), "must be an array");
        return nullptr;
    }
    return v;
}

bool hex_block(Object& o, const char* name, std::size_t limit, void** data, std::uint16_t* size) {
    const json* v = o.get(name, false);
    if (!v) {
        return o.ok();
    }
    const Path at = o.path().field(name);
    if (!v->is_string()) {
        return o.fail(at, "must be a string of hexadecimal digit pairs");
    }
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() % 2 || s.size() / 2 > limit ||
        s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return o.fail(at, "must be a string of hexadecimal digit pairs, at most " +
                              std::to_string(limit) + " bytes");
    }
    if (s.empty()) {
        return true;
    }
    auto* bytes = static_cast<std::uint8_t*>(mem_alloc(s.size() / 2));
    if (!bytes) {
        return o.fail(at, "does not fit in memory");
    }
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::stoi(s.substr(2 * i, 2), nullptr, 16));
    }
    *data = bytes;
    *size = static_cast<std::uint16_t>(s.size() / 2);
    return true;
}

// The records of a project made from the JSON, before they go through the
// file format. References between them are resolved once every record
// exists, as the reader resolves ids.
class Builder {
  public:
    Builder(Project* staging, Failure* failure) : p_(staging), failure_(failure) {}

    bool build(const json& doc) {
        Object top(doc, Path(), failure_);
        if (const json* schema = top.get("schema", false)) {
            if (!schema->is_number_integer() || schema->get<long long>() != kProjectJsonSchema) {
                return top.fail(Path().field("schema"),
                                "names a version this program does not read (it reads " +
                                    std::to_string(kProjectJsonSchema) + ")");
            }
        }
        if (const json* format = top.get("format", false)) {
            if (!format->is_string() || (*format != "old" && *format != "new")) {
                return top.fail(Path().field("format"), "must be \"old\" or \"new\"");
            }
        }
        std::uint16_t levels = 0;
        if (!top.integer("grade_levels", &levels, 2, UINT16_MAX)) {
            return false;
        }
        grade_levels = levels;
        if (const json* info = top.get("info"); info && !info->is_null()) {
            if (!read_info(*info, Path().field("info"))) {
                return false;
            }
        }
        const json* variables = array_field(top, "variables");
        const json* rule_sets = array_field(top, "rule_sets");
        if (!variables || !rule_sets) {
            return false;
        }
        // Records first (names must be known before references resolve).
        for (std::size_t i = 0; i < variables->size(); ++i) {
            if (!make_variable((*variables)[i], Path().field("variables").item(i))) {
                return false;
            }
        }
        for (std::size_t i = 0; i < rule_sets->size(); ++i) {
            if (!make_rule_set((*rule_sets)[i], Path().field("rule_sets").item(i))) {
                return false;
            }
        }
        for (std::size_t i = 0; i < variables->size(); ++i) {
            if (!link_variable((*variables)[i], Path().field("variables").item(i), variables_[i])) {
                return false;
            }
        }
        for (std::size_t i = 0; i < rule_sets->size(); ++i) {
            if (!link_rule_set((*rule_sets)[i], Path().field("rule_sets").item(i), rule_sets_[i])) {
                return false;
            }
        }
        if (!hex_block(top, "extra_block", fp::kTrailingMax - 2, &p_->extra_data,
                       &p_->extra_size)) {
            return false;
        }
        top.get("extra_size", false);  // derived, compared afterwards
        top.finish();
        return top.ok() && acyclic(*rule_sets);
    }

  private:
    // The record's "name", which no other record of its kind may have: the
    // references name it.
    template <typename T>
    static bool named(Object& o, T* record, std::map<std::string, T*>& by_name, const char* what) {
        if (!o.text("name", record->name, kNameChars)) {
            return false;
        }
        return by_name.emplace(record->name, record).second ||
               o.fail(o.path().field("name"),
                      std::string("names a second ") + what + " \"" + record->name + "\"");
    }

    bool read_info(const json& value, const Path& path) {
        Object o(value, path, failure_);
        auto* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
        if (!info) {
            return o.fail(path, "does not fit in memory");
        }
        p_->info = info;
        o.text("name", info->name, kInfoNameChars) &&
            o.text("directory", info->directory, kDirectoryChars) &&
            o.text("description", info->description, kDescriptionChars) &&
            o.text("author", info->author, kAuthorChars) &&
            o.text("department", info->department, kDepartmentChars) &&
            o.text("start_date", info->start_date, kDateChars) &&
            o.text("last_edit_date", info->last_edit_date, kDateChars);
        o.finish();
        return o.ok();
    }

    bool make_variable(const json& value, const Path& path) {
        Object o(value, path, failure_);
        Variable* v = variable_create();
        if (!v || !objlist_append(p_->variables, v)) {
            variable_free(v);
            return o.fail(path, "does not fit in memory");
        }
        variables_.push_back(v);
        if (!o.text("name", v->name, kNameChars)) {
            return false;
        }
        if (!variable_by_name_.emplace(v->name, v).second) {
            return o.fail(path.field("name"),
                          "names a second variable \"" + std::string(v->name) + "\"");
        }
        const bool fields =
            o.text("unit", v->unit, kNameChars) && o.integer("kind", &v->kind, 0, 3) &&
            o.integer("defuzzify_method", &v->defuzzify_method, 0, 2) &&
            o.integer("curve_type", &v->curve_type, 0, 1) &&
            o.real("lower_bound", &v->lower_bound) && o.real("upper_bound", &v->upper_bound) &&
            o.integer("resolution", &v->resolution, kResolutionMin, kResolutionMax) &&
            o.real("step", &v->step) && o.integer("value_index", &v->value_index) &&
            o.integer("data_source", &v->data_source, 0, 1) &&
            o.text("dll_name", v->dll_name, kDllNameChars) &&
            o.text("channel_name", v->channel_name, kChannelNameChars) &&
            o.integer("channel_id", &v->channel_id) && o.integer("net_x", &v->net_x) &&
            o.integer("net_y", &v->net_y);
        if (!fields) {
            return false;
        }
        const json* members = array_field(o, "members");
        if (!members) {
            return false;
        }
        for (std::size_t i = 0; i < members->size(); ++i) {
            if (!make_member(v, (*members)[i], path.field("members").item(i))) {
                return false;
            }
        }
        array_field(o, "input_of");
        array_field(o, "output_of");
        o.finish();
        return o.ok();
    }

    bool make_member(Variable* v, const json& value, const Path& path) {
        Object o(value, path, failure_);
        auto* m = static_cast<Member*>(mem_alloc(sizeof(Member)));
        if (m) {
            m->points = objlist_create();
            m->sources = objlist_create();
        }
        if (!m || !m->points || !m->sources || !objlist_append(v->members, m)) {
            if (m) {
                objlist_destroy(m->points);
                objlist_destroy(m->sources);
                mem_free(m);
            }
            return o.fail(path, "does not fit in memory");
        }
        m->variable = v;
        if (!named(o, m, members_[v], "attribute") ||
            !o.integer("grade", &m->grade, 0, grade_levels - 1) ||
            !o.integer("colour_index", &m->colour_index)) {
            return false;
        }
        const json* points = array_field(o, "points");
        if (!points) {
            return false;
        }
        long previous = -1;
        for (std::size_t i = 0; i < points->size(); ++i) {
            const json& pt = (*points)[i];
            const Path at = path.field("points").item(i);
            if (!pt.is_array() || pt.size() != 2 || !counting(pt[0]) || !counting(pt[1])) {
                return o.fail(at, "must be a pair [x, y] of grid index and grade");
            }
            const auto x = pt[0].get<unsigned long>();
            const auto y = pt[1].get<unsigned long>();
            if (x >= v->resolution || static_cast<long>(x) <= previous) {
                return o.fail(at, "x must lie on the grid (0 to " +
                                      std::to_string(v->resolution - 1) +
                                      ") and right of the point before");
            }
            if (y >= grade_levels) {
                return o.fail(at, "the grade must be 0 to " + std::to_string(grade_levels - 1));
            }
            previous = static_cast<long>(x);
            MBPoint* point = mbpoint_create(static_cast<std::uint16_t>(x), static_cast<Grade>(y));
            if (!point || !objlist_append(m->points, point)) {
                mem_free(point);
                return o.fail(at, "does not fit in memory");
            }
        }
        array_field(o, "sources");
        o.finish();
        return o.ok();
    }

    bool make_rule_set(const json& value, const Path& path) {
        Object o(value, path, failure_);
        RuleSet* rs = ruleset_create();
        if (!rs || !objlist_append(p_->rule_sets, rs)) {
            ruleset_free(rs);
            return o.fail(path, "does not fit in memory");
        }
        rule_sets_.push_back(rs);
        if (!named(o, rs, rule_set_by_name_, "rule set")) {
            return false;
        }
        if (!o.integer("edit_mode", &rs->edit_mode, EDIT_NETWORK, EDIT_TABLE) ||
            !o.integer("net_x", &rs->net_x) || !o.integer("net_y", &rs->net_y)) {
            return false;
        }
        if (!hex_block(o, "text_block", UINT16_MAX, &rs->text, &rs->text_size)) {
            return false;
        }
        o.get("text_size", false);  // derived, compared afterwards
        const json* nodes = array_field(o, "nodes");
        if (!nodes) {
            return false;
        }
        for (std::size_t i = 0; i < nodes->size(); ++i) {
            const Path at = path.field("nodes").item(i);
            Object n(nodes->at(i), at, failure_);
            std::int16_t kind = 0;
            if (!n.integer("kind", &kind, NODE_ATTRIBUTE, NODE_OPERATOR)) {
                return false;
            }
            FuzzyOp* node = node_create(rs, kind);
            if (!node || !objlist_append(rs->nodes, node)) {
                node_free(node);
                return o.fail(at, "does not fit in memory");
            }
            if (!n.integer("role", &node->role, ROLE_INPUT, ROLE_OUTPUT) ||
                !n.integer("col", &node->col) || !n.integer("row", &node->row)) {
                return false;
            }
        }
        array_field(o, "inputs");
        array_field(o, "outputs");
        o.finish();
        return o.ok();
    }

    // A list of names of variables or rule sets.
    template <typename T>
    bool name_list(Object& o, const char* field, const std::map<std::string, T*>& by_name,
                   const char* what, ObjList* list) {
        const json* names = array_field(o, field);
        if (!names) {
            return false;
        }
        for (std::size_t i = 0; i < names->size(); ++i) {
            const Path at = o.path().field(field).item(i);
            const json& name = (*names)[i];
            if (!name.is_string()) {
                return o.fail(at, "must be a string");
            }
            auto it = by_name.find(name.get<std::string>());
            if (it == by_name.end()) {
                return o.fail(at, std::string("names no ") + what + " of the project");
            }
            if (!objlist_append(list, it->second)) {
                return o.fail(at, "does not fit in memory");
            }
        }
        return true;
    }

    bool link_variable(const json& value, const Path& path, Variable* v) {
        Object o(value, path, failure_);
        if (!name_list(o, "input_of", rule_set_by_name_, "rule set", v->input_of) ||
            !name_list(o, "output_of", rule_set_by_name_, "rule set", v->output_of)) {
            return false;
        }
        const json& members = value["members"];
        std::size_t i = 0;
        for (Member* m : objlist_items<Member>(v->members)) {
            const Path mpath = path.field("members").item(i);
            const json& sources = members[i++]["sources"];
            for (std::size_t k = 0; k < sources.size(); ++k) {
                const Path at = mpath.field("sources").item(k);
                const json& s = sources[k];
                if (!s.is_array() || s.size() != 2 || !s[0].is_string() || !counting(s[1])) {
                    return o.fail(at, "must be a pair [rule-set name, node index]");
                }
                auto rs = rule_set_by_name_.find(s[0].get<std::string>());
                if (rs == rule_set_by_name_.end()) {
                    return o.fail(at, "names no rule set of the project");
                }
                FuzzyOp* node = nth_node(rs->second, s[1].get<unsigned long>());
                if (!node) {
                    return o.fail(at, "names no node of that rule set");
                }
                if (!objlist_append(m->sources, node)) {
                    return o.fail(at, "does not fit in memory");
                }
            }
        }
        return true;
    }

    bool link_rule_set(const json& value, const Path& path, RuleSet* rs) {
        Object o(value, path, failure_);
        if (!name_list(o, "inputs", variable_by_name_, "variable", rs->inputs) ||
            !name_list(o, "outputs", variable_by_name_, "variable", rs->outputs)) {
            return false;
        }
        const json& nodes = value["nodes"];
        std::size_t i = 0;
        for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
            const Path at = path.field("nodes").item(i);
            Object n(nodes[i++], at, failure_);
            n.get("kind");
            n.get("role");
            n.get("col");
            n.get("row");
            n.get("index", false);    // derived
            n.get("outputs", false);  // derived
            const json* member = n.get("member");
            const json* op_type = n.get("op_type");
            const json* param = n.get("param");
            const json* inputs = array_field(n, "inputs");
            if (!member || !op_type || !param || !inputs) {
                return false;
            }
            if (node->kind == NODE_ATTRIBUTE) {
                if (!op_type->is_null() || !param->is_null()) {
                    return n.fail(at, "an attribute node has null \"op_type\" and \"param\"");
                }
                if (!member->is_null() &&
                    !(member->is_string() && find_member(member->get<std::string>(), node))) {
                    return n.fail(at.field("member"),
                                  "must be \"variable.attribute\" of the project, or null");
                }
                // Its inputs are derived from the attributes' sources.
            } else {
                if (!member->is_null()) {
                    return n.fail(at.field("member"), "is null for an operator");
                }
                if (!n.integer("op_type", &node->op_type, 0, kOpTypeCount - 1) ||
                    !n.real("param", &node->param)) {
                    return false;
                }
                for (std::size_t k = 0; k < inputs->size(); ++k) {
                    const json& in = (*inputs)[k];
                    FuzzyOp* source =
                        counting(in) ? nth_node(rs, in.get<unsigned long>()) : nullptr;
                    if (!source) {
                        return n.fail(at.field("inputs").item(k),
                                      "must be the index of a node of this rule set");
                    }
                    if (!objlist_append(node->inputs, source)) {
                        return n.fail(at, "does not fit in memory");
                    }
                }
            }
            n.finish();
            if (!n.ok()) {
                return false;
            }
        }
        return true;
    }

    // "variable.attribute"; a variable's name may itself hold a dot.
    bool find_member(const std::string& ref, FuzzyOp* node) {
        for (std::size_t dot = ref.find('.'); dot != std::string::npos;
             dot = ref.find('.', dot + 1)) {
            auto v = variable_by_name_.find(ref.substr(0, dot));
            if (v == variable_by_name_.end()) {
                continue;
            }
            auto m = members_[v->second].find(ref.substr(dot + 1));
            if (m != members_[v->second].end()) {
                node->member = m->second;
                return true;
            }
        }
        return false;
    }

    static FuzzyOp* nth_node(const RuleSet* rs, unsigned long index) {
        unsigned long i = 0;
        for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
            if (i++ == index) {
                return node;
            }
        }
        return nullptr;
    }

    // The engine evaluates a node after its inputs: an operator that feeds
    // itself, directly or through others, is refused where the cycle closes.
    // An operator's inputs are nodes of its own rule set.
    bool acyclic(const json& rule_sets) {
        std::size_t r = 0;
        for (const RuleSet* rs : rule_sets_) {
            std::unordered_map<const FuzzyOp*, std::size_t> position;
            std::size_t i = 0;
            for (const FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                position[node] = i++;
            }
            std::vector<std::vector<std::size_t>> inputs;
            for (const FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                std::vector<std::size_t> of_node;
                for (const FuzzyOp* input : objlist_items<FuzzyOp>(node->inputs)) {
                    of_node.push_back(position[input]);
                }
                inputs.push_back(std::move(of_node));
            }
            const std::size_t closing = input_cycle_find(inputs);
            if (closing != kNoCycle) {
                Object o(rule_sets[r], Path().field("rule_sets").item(r), failure_);
                return o.fail(
                    Path().field("rule_sets").item(r).field("nodes").item(closing).field("inputs"),
                    "closes a cycle: the node would feed itself");
            }
            ++r;
        }
        return true;
    }

    Project* p_;
    Failure* failure_;
    std::vector<Variable*> variables_;
    std::vector<RuleSet*> rule_sets_;
    std::map<std::string, Variable*> variable_by_name_;
    std::map<std::string, RuleSet*> rule_set_by_name_;
    std::map<const Variable*, std::map<std::string, Member*>> members_;
};

// The first place where `given` says something other than `built`; fields
// `given` leaves out are not compared.
bool first_difference(const json& given, const json& built, const Path& path, Failure* failure) {
    if (given.is_object() && built.is_object()) {
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (it.key() == "format") {
                continue;
            }
            auto b = built.find(it.key());
            if (b != built.end() &&
                first_difference(*it, *b, path.field(it.key().c_str()), failure)) {
                return true;
            }
        }
        return false;
    }
    if (given.is_array() && built.is_array() && given.size() == built.size()) {
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (first_difference(given[i], built[i], path.item(i), failure)) {
                return true;
            }
        }
        return false;
    }
    const bool same = given.is_number() && built.is_number()
                          ? given.get<double>() == built.get<double>()
                          : given == built;
    if (!same) {
        *failure = {path.text(), "the project built from the rest has " + built.dump() +
                                     " here, not " + given.dump()};
    }
    return !same;
}

std::string message(const Failure& f) {
    return f.path.empty() ? f.what : f.path + ": " + f.what;
}

}  // namespace

json project_to_json(const Project* p, bool old_format) {
    const NodeIndex index = index_nodes(p);
    json variables = json::array();
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        variables.push_back(variable_json(v, index));
    }
    json rule_sets = json::array();
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        rule_sets.push_back(rule_set_json(rs, index));
    }
    const std::size_t extra_size = p->extra_data ? p->extra_size : 0;
    return {{"schema", kProjectJsonSchema}, {"format", old_format ? "old" : "new"},
            {"grade_levels", grade_levels}, {"info", info_json(p->info)},
            {"variables", variables},       {"rule_sets", rule_sets},
            {"extra_size", extra_size},     {"extra_block", hex_of(p->extra_data, extra_size)}};
}

bool project_from_json(const json& doc, Project* project, std::string* error) {
    Failure failure;
    Project* staging = project_create();
    if (!staging) {
        *error = "does not fit in memory";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    const bool built = Builder(staging, &failure).build(doc);
    if (built && !project_write_bytes(staging, &bytes)) {
        failure = {"", "cannot be written as a project"};
    }
    project_free(staging);
    if (!failure.what.empty()) {
        KillProject(project);
        *error = message(failure);
        return false;
    }
    if (!project_read_bytes(project, bytes.data(), bytes.size())) {
        *error =
            "is refused by the project reader (code " + std::to_string(project_read_reason()) + ")";
        return false;
    }
    if (first_difference(doc, project_to_json(project, false), Path(), &failure)) {
        KillProject(project);
        *error = message(failure);
        return false;
    }
    return true;
}
