#include "exchange/fis_export.h"

#include <algorithm>
#include <map>
#include <set>

#include "exchange/export_side.h"
#include "exchange/fcl_ast.h"
#include "exchange/fcl_grid.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

std::string quoted(const char* s) {
    return std::string("'") + s + "'";
}

// The name with letters, digits, "_" and "-" only.
std::string fis_name(const std::string& name) {
    static const struct {
        const char* utf8;
        const char* ascii;
    } kLetters[] = {{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"},
                    {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"}};
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        bool replaced = false;
        for (const auto& l : kLetters) {
            const std::string u = l.utf8;
            if (name.compare(i, u.size(), u) == 0) {
                out += l.ascii;
                i += u.size();
                replaced = true;
                break;
            }
        }
        if (replaced) {
            continue;
        }
        // One "_" per character, not per byte.
        ++i;
        while (c >= 0x80 && i < name.size() &&
               (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) {
            ++i;
        }
        out += '_';
    }
    return out.empty() ? "_" : out;
}

// A unique name among `taken`: the name itself, else with "_2", "_3" ...
std::string unique(const std::string& name, std::set<std::string>* taken) {
    std::string candidate = name;
    for (int n = 2; taken->count(candidate) != 0; ++n) {
        candidate = name + "_" + std::to_string(n);
    }
    taken->insert(candidate);
    return candidate;
}

class Exporter {
  public:
    Exporter(const Project* project, std::string* text, std::string* error,
             std::vector<std::string>* warnings)
        : project_(project), out_(*text), error_(error), warnings_(warnings) {}

    bool run() {
        out_.clear();
        if (project_ == nullptr) {
            return fail("no project");
        }
        max_grade_ = static_cast<std::uint16_t>(grade_levels - 1);
        if (!sort_variables() || !name_everything() || !collect_rules()) {
            return false;
        }
        std::string body;
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            if (!variable_section(inputs_[i], false, i + 1, &body)) {
                return false;
            }
        }
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            if (!variable_section(outputs_[i], true, i + 1, &body)) {
                return false;
            }
        }
        if (!system_section()) {
            return false;
        }
        out_ += body;
        out_ += "[Rules]\n";
        for (const Rule& r : rules_) {
            rule_line(r);
        }
        return true;
    }

  private:
    struct Rule {
        std::map<const Variable*, int> inputs;  // 1-based attribute numbers
        std::map<const Variable*, int> outputs;
        double weight = 1.0;
        int connective = 1;
    };

    bool fail(std::string message) {
        *error_ = std::move(message);
        out_.clear();
        return false;
    }

    FclGrid grid_of(const Variable* v) const {
        return {v->lower_bound, v->upper_bound, v->resolution, max_grade_};
    }

    bool sort_variables() {
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            const ExportSide side = export_side(*v, max_grade_);
            switch (side.fault) {
                case ExportSideFault::none:
                    break;
                case ExportSideFault::intermediate:
                    return fail("variable " + quoted(v->name) +
                                " is intermediate; the .fis format has no intermediate variables");
                case ExportSideFault::singleton_input:
                    return fail("input " + quoted(v->name) +
                                " has singleton attributes; .fis has them only for outputs");
                case ExportSideFault::bad_range:
                case ExportSideFault::unusable_grid:
                    return fail("variable " + quoted(v->name) +
                                " has no valid interval or resolution");
            }
            if (side.output && v->curve_type != CURVE_FUNCTION &&
                v->defuzzify_method != DEFUZZ_COG) {
                return fail("output " + quoted(v->name) +
                            " has singletons under a maximum method, which .fis cannot express");
            }
            (side.output ? outputs_ : inputs_).push_back(v);
        }
        return true;
    }

    void note_rename(const char* what, const char* name, const std::string& written) {
        if (written != name) {
            warnings_->push_back(std::string(what) + " " + quoted(name) + " is written as " +
                                 written);
        }
    }

    bool name_everything() {
        std::set<std::string> variable_names;
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            names_[v] = unique(fis_name(v->name), &variable_names);
            note_rename("variable", v->name, names_[v]);
            std::set<std::string> term_names;
            for (const Member* m : objlist_items<Member>(v->members)) {
                names_[m] = unique(fis_name(m->name), &term_names);
                note_rename("attribute", m->name, names_[m]);
            }
        }
        return true;
    }

    static int member_number(const Member* m) {
        int k = 0;
        for (const Member* other : objlist_items<Member>(m->variable->members)) {
            ++k;
            if (other == m) {
                return k;
            }
        }
        return 0;
    }

    // One rule per node that concludes attributes: its condition must be an
    // attribute or one operator over attributes of different inputs.
    bool collect_rules() {
        for (const RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            const std::string where = "rule set " + quoted(r->name);
            for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                if (n->kind != NODE_OPERATOR) {
                    continue;
                }
                switch (n->op_type) {
                    case OP_AND:
                    case OP_PRODUCT:
                        (n->op_type == OP_AND ? and_min_ : and_prod_) = true;
                        break;
                    case OP_OR:
                    case OP_SUM:
                        (n->op_type == OP_OR ? or_max_ : or_sum_) = true;
                        break;
                    case OP_WEIGHT:
                        break;
                    case OP_AVERAGE:
                        return fail(where + " uses an average operator, which .fis cannot express");
                    case OP_GAMMA:
                        return fail(where + " uses a gamma operator, which .fis cannot express");
                    default:
                        return fail(where + " holds an unknown operator");
                }
            }
            for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                if (n->kind == NODE_ATTRIBUTE && n->role != ROLE_INPUT) {
                    continue;
                }
                Rule rule;
                for (const FuzzyOp* o : objlist_items<FuzzyOp>(n->outputs)) {
                    if (o->rule_set == r && o->kind == NODE_ATTRIBUTE && o->role == ROLE_OUTPUT &&
                        o->member != nullptr) {
                        const Variable* v = o->member->variable;
                        if (rule.outputs.count(v) != 0) {
                            return fail(where + " has a rule concluding two attributes of " +
                                        quoted(v->name) + ", which one .fis rule cannot");
                        }
                        rule.outputs[v] = member_number(o->member);
                    }
                }
                if (rule.outputs.empty()) {
                    continue;
                }
                const FuzzyOp* top = n;
                if (top->kind == NODE_OPERATOR && top->op_type == OP_WEIGHT) {
                    rule.weight = top->param;
                    if (!(rule.weight >= 0.0 && rule.weight <= 1.0)) {
                        return fail(where + " has a weight of " + fcl_number_text(rule.weight) +
                                    ", outside 0 .. 1");
                    }
                    top = static_cast<const FuzzyOp*>(objlist_first(top->inputs));
                    if (top == nullptr) {
                        return fail(where + " has a weighting without input");
                    }
                }
                std::vector<const FuzzyOp*> leaves;
                if (top->kind == NODE_ATTRIBUTE) {
                    leaves.push_back(top);
                } else if (top->op_type == OP_WEIGHT) {
                    return fail(where +
                                " has a weighting inside a condition, which .fis cannot "
                                "express");
                } else {
                    rule.connective = top->op_type == OP_OR || top->op_type == OP_SUM ? 2 : 1;
                    for (const FuzzyOp* input : objlist_items<FuzzyOp>(top->inputs)) {
                        if (input->rule_set != r) {
                            continue;
                        }
                        if (input->kind != NODE_ATTRIBUTE) {
                            return fail(where +
                                        " has nested operators; a .fis rule is one AND "
                                        "or OR over attributes");
                        }
                        leaves.push_back(input);
                    }
                    if (leaves.empty()) {
                        return fail(where + " has an operator without inputs");
                    }
                }
                for (const FuzzyOp* leaf : leaves) {
                    const Member* m = leaf->member;
                    if (m == nullptr || m->variable == nullptr || leaf->role != ROLE_INPUT) {
                        return fail(where + " holds a damaged attribute node");
                    }
                    if (rule.inputs.count(m->variable) != 0) {
                        return fail(where + " has a rule with two attributes of " +
                                    quoted(m->variable->name) + ", which one .fis rule cannot");
                    }
                    rule.inputs[m->variable] = member_number(m);
                }
                rules_.push_back(rule);
            }
        }
        if (and_min_ && and_prod_) {
            return fail("the project mixes AND and product operators; .fis has one AndMethod");
        }
        if (or_max_ && or_sum_) {
            return fail("the project mixes OR and sum operators; .fis has one OrMethod");
        }
        return true;
    }

    // A singleton several rules conclude takes the largest of their
    // activations here; readers of .fis count each rule in the weighted
    // average. Noted, and marked for this system's import.
    void check_shared_singletons() {
        for (const Variable* v : outputs_) {
            if (v->curve_type == CURVE_FUNCTION) {
                continue;
            }
            for (const Member* m : objlist_items<Member>(v->members)) {
                const int n = objlist_count(m->sources);
                if (n > 1) {
                    shared_singletons_ = true;
                    warnings_->push_back("singleton " + quoted(m->name) + " of " + quoted(v->name) +
                                         " is concluded by " + std::to_string(n) +
                                         " rules: other readers count each in the weighted "
                                         "average, this engine the largest of them");
                }
            }
        }
    }

    bool system_section() {
        check_shared_singletons();
        bool singletons = false;
        bool curves = false;
        const char* defuzz = nullptr;
        for (const Variable* v : outputs_) {
            if (v->curve_type != CURVE_FUNCTION) {
                singletons = true;
                continue;
            }
            curves = true;
            const char* method = v->defuzzify_method == DEFUZZ_MAX_LEFT    ? "som"
                                 : v->defuzzify_method == DEFUZZ_MAX_RIGHT ? "lom"
                                                                           : "centroid";
            if (defuzz != nullptr && std::string(defuzz) != method) {
                return fail(
                    "the outputs defuzzify by different methods; .fis has one "
                    "DefuzzMethod");
            }
            defuzz = method;
        }
        const char* type = singletons && curves ? "hybrid" : singletons ? "sugeno" : "mamdani";
        if (defuzz == nullptr) {
            defuzz = singletons ? "wtaver" : "centroid";
        }
        const char* name = project_->info != nullptr && project_->info->name[0] != '\0'
                               ? project_->info->name
                               : kFclUnnamedBlock;
        const std::string system_name = fis_name(name);
        note_rename("project", name, system_name);
        out_ += "[System]\n";
        out_ += "Name='" + system_name + "'\n";
        out_ += std::string("Type='") + type + "'\n";
        out_ += "Version=2.0\n";
        out_ += "NumInputs=" + std::to_string(inputs_.size()) + "\n";
        out_ += "NumOutputs=" + std::to_string(outputs_.size()) + "\n";
        out_ += "NumRules=" + std::to_string(rules_.size()) + "\n";
        out_ += std::string("AndMethod='") + (and_prod_ ? "prod" : "min") + "'\n";
        out_ += std::string("OrMethod='") + (or_sum_ ? "probor" : "max") + "'\n";
        out_ += "ImpMethod='min'\n";
        out_ += "AggMethod='max'\n";
        out_ += std::string("DefuzzMethod='") + defuzz + "'\n";
        if (grade_levels != kDefaultGradeLevels) {
            out_ += "% GradeLevels=" + std::to_string(grade_levels) + "\n";
        }
        if (shared_singletons_) {
            out_ += "% SingletonRules=max\n";
        }
        out_ += "\n";
        return true;
    }

    // The polyline's significant corners: without the extensions to the
    // bounds (a first or last point level with its neighbour).
    static std::vector<MBPoint> corners(const Member* m) {
        std::vector<MBPoint> p;
        for (const MBPoint* q : objlist_items<MBPoint>(m->points)) {
            p.push_back(*q);
        }
        if (p.size() >= 2 && p[0].y == p[1].y) {
            p.erase(p.begin());
        }
        if (p.size() >= 2 && p[p.size() - 1].y == p[p.size() - 2].y) {
            p.pop_back();
        }
        return p;
    }

    std::string membership(const Variable* v, const Member* m) {
        const FclGrid grid = grid_of(v);
        auto x = [&](std::uint16_t index) { return fcl_index_text(grid, index); };
        if (v->curve_type != CURVE_FUNCTION) {
            const MBPoint* s = static_cast<const MBPoint*>(objlist_first(m->points));
            return "'constant',[" + x(s->x) + "]";
        }
        const std::vector<MBPoint> c = corners(m);
        const Grade top = max_grade_;
        auto is = [&](std::initializer_list<Grade> ys) {
            if (c.size() != ys.size()) {
                return false;
            }
            std::size_t i = 0;
            for (const Grade y : ys) {
                if (c[i++].y != y) {
                    return false;
                }
            }
            return true;
        };
        if (is({0, top, 0})) {
            return "'trimf',[" + x(c[0].x) + " " + x(c[1].x) + " " + x(c[2].x) + "]";
        }
        if (is({0, top, top, 0})) {
            return "'trapmf',[" + x(c[0].x) + " " + x(c[1].x) + " " + x(c[2].x) + " " + x(c[3].x) +
                   "]";
        }
        // Shoulders as trapezoids with two corners on the bound: fuzzylite
        // has no linsmf and linzmf.
        const std::string lower = x(0);
        const std::string upper = x(static_cast<std::uint16_t>(v->resolution - 1));
        if (is({0, top})) {
            return "'trapmf',[" + x(c[0].x) + " " + x(c[1].x) + " " + upper + " " + upper + "]";
        }
        if (is({top, 0})) {
            return "'trapmf',[" + lower + " " + lower + " " + x(c[0].x) + " " + x(c[1].x) + "]";
        }
        warnings_->push_back("attribute " + quoted(m->name) + " of " + quoted(v->name) +
                             " is written as fuzzylite's discretemf, which MATLAB does not read");
        std::string params;
        for (const MBPoint* p : objlist_items<MBPoint>(m->points)) {
            params += (params.empty() ? "" : " ") + x(p->x) + " " + fcl_grade_text(grid, p->y);
        }
        return "'discretemf',[" + params + "]";
    }

    bool variable_section(const Variable* v, bool output, std::size_t number, std::string* body) {
        std::string& b = *body;
        b += std::string(output ? "[Output" : "[Input") + std::to_string(number) + "]\n";
        b += "Name='" + names_[v] + "'\n";
        b += "Range=[" + fcl_number_text(v->lower_bound) + " " + fcl_number_text(v->upper_bound) +
             "]\n";
        b += "NumMFs=" + std::to_string(objlist_count(v->members)) + "\n";
        int k = 0;
        for (const Member* m : objlist_items<Member>(v->members)) {
            if (objlist_is_empty(m->points)) {
                return fail("attribute " + quoted(m->name) + " of " + quoted(v->name) +
                            " has no points");
            }
            b += "MF" + std::to_string(++k) + "='" + names_[m] + "':" + membership(v, m) + "\n";
        }
        b += "% Resolution=" + std::to_string(v->resolution) + "\n\n";
        return true;
    }

    void rule_line(const Rule& r) {
        std::string line;
        for (const Variable* v : inputs_) {
            const auto it = r.inputs.find(v);
            line +=
                (line.empty() ? "" : " ") + std::to_string(it == r.inputs.end() ? 0 : it->second);
        }
        line += ",";
        for (const Variable* v : outputs_) {
            const auto it = r.outputs.find(v);
            line += " " + std::to_string(it == r.outputs.end() ? 0 : it->second);
        }
        out_ +=
            line + " (" + fcl_number_text(r.weight) + ") : " + std::to_string(r.connective) + "\n";
    }

    const Project* project_;
    std::string& out_;
    std::string* error_;
    std::vector<std::string>* warnings_;
    std::uint16_t max_grade_ = 255;
    std::vector<const Variable*> inputs_;
    std::vector<const Variable*> outputs_;
    std::map<const void*, std::string> names_;
    std::vector<Rule> rules_;
    bool and_min_ = false;
    bool and_prod_ = false;
    bool or_max_ = false;
    bool or_sum_ = false;
    bool shared_singletons_ = false;
};

}  // namespace

bool fis_export(const Project* project, std::string* text, std::string* error,
                std::vector<std::string>* warnings) {
    warnings->clear();
    Exporter exporter(project, text, error, warnings);
    return exporter.run();
}
