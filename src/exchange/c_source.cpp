#include "exchange/c_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/defuzz_terms.h"
#include "engine/evaluation_order.h"
#include "engine/membership.h"
#include "engine/operators.h"
#include "exchange/c_source_text.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// --- C text -------------------------------------------------------------

// Names reach the C text only through the three functions below, and each
// lets through nothing but characters that cannot end, start or continue
// anything: no quote, backslash, question mark (trigraphs), asterisk, slash
// or control character in any of them, so no name can close a comment or a
// string, open a comment, splice a line or form a trigraph, whatever sits
// around it.

// Printable ASCII that means nothing inside a comment or a string literal.
bool c_text_plain(unsigned char c) {
    return c != 0 && ((c < 0x80 && std::isalnum(c)) || std::strchr(" -_.,:;+=()[]{}<>!#%&~^|'", c));
}

// The letters of Windows-1252 beyond ASCII (Latin-1 letters, Œ, Š, Ž, Ÿ,
// ƒ and their small forms), which a comment keeps so names stay readable.
bool c_letter_beyond_ascii(char32_t c) {
    return c == 0xAA || c == 0xB5 || c == 0xBA ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0x152 || c == 0x153 ||
           c == 0x160 || c == 0x161 || c == 0x178 || c == 0x17D || c == 0x17E || c == 0x192;
}

// The character of the UTF-8 sequence at text[*at], advancing *at past it;
// an invalid sequence gives U+FFFD and advances one byte.
char32_t next_utf8(const std::string& text, std::size_t* at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (length == 0 || *at + static_cast<std::size_t>(length) > text.size()) {
        ++*at;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1Fu : 0x0Fu);
    for (int k = 1; k < length; ++k) {
        if ((byte(*at + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            ++*at;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(*at + static_cast<std::size_t>(k)) & 0x3Fu);
    }
    if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800)) {
        ++*at;
        return 0xFFFD;
    }
    *at += static_cast<std::size_t>(length);
    return c;
}

// A name inside a string literal: plain characters as they are, every other
// byte as three octal digits (so that no following digit joins it).
std::string c_string(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c_text_plain(c)) {
            out += static_cast<char>(c);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

// A name inside a /* */ comment: plain characters and the letters beyond
// ASCII; every other character becomes '_'.
std::string c_comment(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const char32_t c = next_utf8(text, &at);
        if (c < 0x80 ? c_text_plain(static_cast<unsigned char>(c)) : c_letter_beyond_ascii(c)) {
            out.append(text, from, at - from);
        } else {
            out += '_';
        }
    }
    return out;
}

// Letters and digits of a name, everything else as single underscores, none
// at either end.
std::string ident_part(const std::string& text) {
    // "Temp. (°C)" gives Temp_C: the run of other characters in the middle shrinks to one
    // underscore and the one at the end is removed. The result may start with a digit, because it
    // is used only behind a prefix such as _V_.
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x80 && std::isalnum(c)) {
            out += static_cast<char>(c);
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') {
        out.pop_back();
    }
    // A name without any ASCII letter or digit still needs an identifier; the caller makes it
    // unique.
    return out.empty() ? "X" : out;
}

// A file name an #include "..." holds as it is: plain characters but the
// apostrophe, and any byte beyond ASCII (UTF-8 of the file's name).
bool c_source_header_name_valid(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x80 || (c_text_plain(c) && c != '\'');
    });
}

// 64-bit FNV-1a over the texts, as 16 hex digits.
std::string generation_hash(std::initializer_list<const std::string*> texts) {
    std::uint64_t hash = 14695981039346656037u;
    for (const std::string* text : texts) {
        for (const unsigned char c : *text) {
            hash = (hash ^ c) * 1099511628211u;
        }
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string upper(std::string s) {
    for (char& c : s) {
        // toupper is undefined for negative values other than EOF, hence the cast of a possibly
        // signed char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// A double as a literal that reads back to the same bits.
std::string c_double(double v) {
    // NAN and HUGE_VAL are macros of math.h, which the generated source includes.
    if (std::isnan(v)) {
        return "NAN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "HUGE_VAL" : "(-HUGE_VAL)";
    }
    // The shortest of 15 to 17 digits that reads back the same.
    char text[40];
    // 0.1 reads back after 15 digits and stays short. The sum 0.1 + 0.2 needs all 17, because its
    // shorter forms read back as 0.3. Seventeen digits suffice for every IEEE double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) {
            break;
        }
    }
    std::string s = text;
    // A bare 2 would be an integer literal and could bring integer arithmetic into the generated
    // expression, so it becomes 2.0. A text such as 1e+20 is a double already.
    if (s.find_first_of(".e") == std::string::npos) {
        s += ".0";
    }
    // The parentheses keep the minus sign with its number wherever the literal is pasted in.
    return v < 0 ? "(" + s + ")" : s;
}

std::string num(unsigned long v) {
    return std::to_string(v);
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. An empty pattern is not allowed.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// --- the order ------------------------------------------------------------

// The variables in the order a step evaluates them. False with *error for a
// rule-set output of another kind (39); *failed when the simulator's
// ordering fails (no input).
bool generation_order(const Project* project, std::vector<Variable*>* order, bool* failed,
                      CSourceMessage* error) {
    EvaluationOrder o;
    evaluation_order(project, &o);
    *failed = o.failed;
    if (!o.wrong_kind.empty()) {
        *error = CSourceMessage{kErrOutputType, o.wrong_kind.front()->name, ""};
        return false;
    }
    *order = std::move(o.variables);
    return true;
}

// The fixed parts of the generated file (c_source_text.h).
using namespace c_source_text;

// --- the generator --------------------------------------------------------

constexpr std::size_t kMaxTable = std::size_t{1} << 16;  // grades per input table
constexpr std::size_t kMaxDepth = 32768;                 // the node walk's stack

class Generator {
  public:
    Generator(const Project* project, const std::string& prefix, const std::string& header)
        : project_(project),
          p_(prefix),
          P_(upper(prefix)),
          header_name_(header.empty() ? prefix + ".h"
                                      : header.substr(header.find_last_of('/') + 1)),
          S_(engine_full_scale()) {}

    bool run(CSource* out, CSourceMessage* error);

  private:
    // Gives an attribute its place in the generated grade[]. The first request assigns the next
    // free number and later ones return the same. After assign_slots the listed attributes are all
    // numbered, so one met for the first time during emission goes to the end.
    std::size_t slot_of(const Member* m) {
        const auto [it, fresh] = slots_.try_emplace(m, slot_members_.size());
        if (fresh) {
            slot_members_.push_back(m);
        }
        return it->second;
    }
    // The text can be assigned to as well as read, and the emitters use it for both.
    std::string grade(const Member* m) { return "s->grade[" + num(slot_of(m)) + "]"; }
    std::string scale() const { return num(S_); }
    // Marks a helper together with those it calls, so that the file holds just the functions it
    // needs. A helper that newly calls another one has to be entered here, or the generated file
    // lacks that function.
    void use(Helper h) {
        used_[h] = true;
        if (h == kPow) {
            used_[kFromReal] = true;
        }
        if (h == kProduct || h == kSum) {
            used_[kMul] = true;
        }
        // The marking does not call itself, so gamma lists its indirect need as well: from_real is
        // used by the power.
        if (h == kGamma) {
            used_[kMul] = used_[kPow] = used_[kProduct] = used_[kFromReal] = true;
        }
        if (h == kGradeAt) {
            used_[kFromReal] = true;
        }
    }

    bool check(CSourceMessage* error);
    void assign_slots();
    // Each returns false after emitting the end of a step that fails there.
    bool emit_input(const Variable* v);
    bool emit_attributes(const Variable* v);
    // This emitter and the next two only report a failure. emit_attributes then cuts off what they
    // wrote and emits the return itself.
    bool emit_source(const FuzzyOp* source, std::string* value);
    bool emit_walk(const FuzzyOp* root, std::string* value);
    bool emit_operator(const FuzzyOp* node, std::string* value);
    bool emit_defuzz(const Variable* v);
    std::string points_table(const Member* m, std::size_t* count);
    std::string declarations() const;
    std::string definitions() const;
    std::string var_ident(const Variable* v) const { return idents_.at(v); }
    // A fixed part with the placeholders filled in.
    std::string expand(std::string text) const {
        replace_all(text, "@p", p_);
        replace_all(text, "@P", P_);
        // The half makes the integer division in the mul helper round to nearest: at a scale of
        // 255 it is 127, and 100 times 150 gives (15000 + 127) / 255 = 59, where plain division
        // would give 58.
        replace_all(text, "@H", num(S_ / 2u));
        replace_all(text, "@S", num(S_));
        // The added .0 makes the scale a double literal, so that the power helper divides in
        // floating point.
        replace_all(text, "@D", num(S_) + ".0");
        // The division by the scale would be a division by zero here. The search text has to match
        // the helper as it reads after the replacements above, so a change to the mul helper needs
        // one here too.
        if (S_ == 0) {
            // A scale without steps holds nothing but 0.
            replace_all(text, "(((uint32_t)a * (uint32_t)b + 0u) / 0u) & 0xFFFFu",
                        "(void)a, (void)b, 0");
        }
        return text;
    }

    const Project* project_;
    std::string p_;
    std::string P_;
    std::string header_name_;
    Grade S_;
    std::vector<const Variable*> variables_;  // project order
    std::unordered_map<const Variable*, std::string> idents_;
    // The number of slots given out before the variable's own attributes; it becomes the _G_
    // constant.
    std::unordered_map<const Variable*, std::size_t> first_grade_;
    // slots_ and slot_members_ are inverse to each other: the member at place i of the vector has
    // the slot i in the map.
    std::unordered_map<const Member*, std::size_t> slots_;
    std::vector<const Member*> slot_members_;
    // One flag per Helper, set by use() and read when the file is put together.
    bool used_[kHelperCount] = {};
    std::string tables_;                                    // const tables, before the step
    std::string body_;                                      // the step's statements
    std::unordered_map<const FuzzyOp*, std::string> done_;  // the current walk's nodes
    // Counts on through the whole step, so no two operator locals share a name, even in separate
    // blocks.
    int locals_ = 0;
    // Shared by the point, grade and segment tables, so a number occurs in just one table name.
    int tables_made_ = 0;
    std::vector<CSourceMessage> warnings_;
};

// Runs before anything is emitted. The range test relies on the variable kinds being consecutive
// from VAR_UNCONNECTED to VAR_OUTPUT.
bool Generator::check(CSourceMessage* error) {
    for (const Variable* v : objlist_items<Variable>(project_->variables)) {
        if (v->kind < VAR_UNCONNECTED || v->kind > VAR_OUTPUT) {
            *error = CSourceMessage{kErrVariableType, v->name, ""};
            return false;
        }
    }
    return true;
}

// Every attribute of the project, in project order, then those that only
// nodes name (a damaged file); the step reads and writes them all there.
void Generator::assign_slots() {
    std::set<std::string> taken;
    for (const Variable* v : objlist_items<Variable>(project_->variables)) {
        variables_.push_back(v);
        std::string id = ident_part(v->name);
        std::string unique = id;
        // The insertion itself is the test for a taken name. Two variables named Temp become Temp
        // and Temp_2; a third named "Temp 2" starts as Temp_2, finds it taken and becomes
        // Temp_2_2.
        for (int n = 2; !taken.insert(unique).second; ++n) {
            unique = id + "_" + std::to_string(n);
        }
        idents_[v] = unique;
        // Has to be taken before the members are numbered. If the first variable has three
        // attributes, the second starts at 3; a variable without attributes shares its start with
        // the next one.
        first_grade_[v] = slot_members_.size();
        for (const Member* m : objlist_items<Member>(v->members)) {
            slot_of(m);
        }
    }
}

// Writes the vertices of a curve as a constant table into tables_, which ends up before the step,
// and returns the table's name for use in the statements.
std::string Generator::points_table(const Member* m, std::size_t* count) {
    const std::string name = p_ + "_pt" + std::to_string(tables_made_++);
    std::string t = "static const " + p_ + "_point " + name + "[] = {";
    *count = 0;
    for (const MBPoint* q : objlist_items<MBPoint>(m->points)) {
        t += (*count % 8 == 0 ? "\n    " : " ");
        t += "{" + num(q->x) + ", " + num(q->y) + "},";
        ++*count;
    }
    // C99 has no empty initialiser, so an empty curve gets one dummy vertex. *count stays 0, and
    // the helper does not look at it.
    if (*count == 0) {
        t += "{0, 0}";
    }
    tables_ += t + "\n};\n";
    return name;
}

// Emits the fuzzification of one input. If each curve has a grade at each grid index, the grades
// are computed now and the step only copies a row. The search through the vertices is emitted in
// any case: as the else branch for an index at or beyond the resolution, which the generated
// _set_index can store, or alone when there is no table.
bool Generator::emit_input(const Variable* v) {
    std::vector<const Member*> ms;
    bool complete = v->resolution > 0;
    for (const Member* m : objlist_items<Member>(v->members)) {
        ms.push_back(m);
        complete = complete && m->points;
    }
    // Without attributes there is no grade to set, and the step goes on.
    if (ms.empty()) {
        return true;
    }
    const std::string vi = P_ + "_V_" + var_ident(v);
    body_ += "    /* input " + c_comment(v->name) + " */\n";
    // The grades at every grid index, when every curve gives one there.
    std::vector<Grade> table;
    // A resolution of 4096 with 16 attributes gives 65536 grades and just fits; with 17 attributes
    // only the search is emitted.
    if (complete && std::size_t{v->resolution} * ms.size() <= kMaxTable) {
        table.resize(std::size_t{v->resolution} * ms.size());
        for (std::uint32_t x = 0; complete && x < v->resolution; ++x) {
            // One row per grid index with one grade per attribute. The generated row pointer, v
            // times the number of attributes, relies on this layout.
            for (std::size_t k = 0; complete && k < ms.size(); ++k) {
                complete = curve_grade_at(ms[k]->points, static_cast<std::uint16_t>(x),
                                          &table[x * ms.size() + k]);
            }
        }
        // One missing grade discards the whole table: the attribute keeps its previous grade
        // there, which a table of fixed numbers cannot express.
        if (!complete) {
            table.clear();
        }
    }
    std::string open = "    {\n        const unsigned v = s->index[" + vi + "];\n";
    std::string indent = "        ";
    if (!table.empty()) {
        const std::string name = p_ + "_grades" + std::to_string(tables_made_++);
        std::string t = "static const uint16_t " + name + "[" + num(table.size()) + "] = {";
        for (std::size_t i = 0; i < table.size(); ++i) {
            t += (i % 12 == 0 ? "\n    " : " ") + num(table[i]) + ",";
        }
        tables_ += "/* " + c_comment(v->name) + ": the attributes' grades at each grid index */\n" +
                   t + "\n};\n";
        open += "        if (v < " + num(v->resolution) +
                "u) {\n            const uint16_t *row = " + name + " + v * " + num(ms.size()) +
                "u;\n";
        for (std::size_t k = 0; k < ms.size(); ++k) {
            open += "            " + grade(ms[k]) + " = row[" + num(k) + "];\n";
        }
        open += "        } else {\n";
        indent = "            ";
    }
    body_ += open;
    for (const Member* m : ms) {
        // The attributes before this one have their statements already, so the generated step
        // still updates them before it returns 0.
        if (!m->points) {
            // fuzzify fails at an attribute without point list
            body_ += indent + "(void)v;\n" + indent + "return 0;\n";
            body_ += table.empty() ? "    }\n" : "        }\n    }\n";
            return false;
        }
        std::size_t count = 0;
        const std::string pts = points_table(m, &count);
        use(kGradeAt);
        // The helper's result is not looked at, because on 0 it has left the grade as it was, and
        // that is all that is needed.
        body_ +=
            indent + p_ + "_grade_at(" + pts + ", " + num(count) + "u, v, &" + grade(m) + ");\n";
    }
    body_ += table.empty() ? "    }\n" : "        }\n    }\n";
    return true;
}

// The result of one operator node whose inputs are `in` (C expressions).
bool Generator::emit_operator(const FuzzyOp* node, std::string* value) {
    std::vector<std::string> in;
    for (const FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
        in.push_back(i->kind == NODE_ATTRIBUTE ? grade(i->member) : done_.at(i));
    }
    const std::string n = "n" + std::to_string(locals_++);
    // Only the start of a declaration; each case completes it with an initial value or a
    // semicolon.
    std::string code = "        uint16_t " + n;
    // Builds the array argument of the list helpers. Without inputs it holds a single 0, but the
    // count passed along is 0, so the average becomes 0 and the product the full scale.
    auto array = [&]() {
        std::string a = "        {\n            const uint16_t in[] = {";
        for (std::size_t k = 0; k < in.size(); ++k) {
            a += (k ? ", " : "") + in[k];
        }
        return a + (in.empty() ? "0" : "") + "};\n";
    };
    const std::string count = num(in.size()) + "u";
    switch (node->op_type) {
        case OP_AND:
        // AND starts at the full scale and takes each smaller input, OR starts at 0 and takes each
        // larger one. At a scale of 255 the inputs 200 and 90 take an AND from 255 to 200 to 90.
        // Without inputs the start value is the result.
        case OP_OR: {
            code += " = " + std::string(node->op_type == OP_AND ? scale() : "0") + ";\n";
            for (const std::string& x : in) {
                code += node->op_type == OP_AND ? "        if (" + x + " < " + n + ") "
                                                : "        if (" + n + " < " + x + ") ";
                code += n + " = " + x + ";\n";
            }
            break;
        }
        case OP_WEIGHT:
            if (in.size() > 1) {
                return false;
            }
            if (in.empty()) {
                code += " = 0;\n";
            } else {
                use(kFromReal);
                // The added 0.5 turns the truncation in from_real into rounding, and from_real
                // also limits the result to the scale. At a scale of 255, 201 weighted with 0.75
                // gives 151.25 and thus 151, while 200 weighted with 1.5 gives 255.
                code += " = " + p_ + "_from_real((double)" + in[0] + " * " + c_double(node->param) +
                        " + 0.5, " + scale() + ");\n";
            }
            break;
        case OP_AVERAGE:
        case OP_PRODUCT:
        case OP_SUM:
        case OP_GAMMA: {
            const Helper h = node->op_type == OP_AVERAGE   ? kAverage
                             : node->op_type == OP_PRODUCT ? kProduct
                             : node->op_type == OP_SUM     ? kSum
                                                           : kGamma;
            const char* names[] = {"average", "product", "sum", "gamma"};
            use(h);
            code += ";\n" + array() + "            " + n + " = " + p_ + "_" + names[h - kAverage] +
                    "(in, " + count + (h == kGamma ? ", " + c_double(node->param) : std::string()) +
                    ");\n" + "        }\n";
            break;
        }
        default:
            return false;  // an unknown operator: error 31 in the simulator
    }
    // The text is added only once the node is known to work, so a failing node leaves nothing of
    // its own in body_.
    body_ += code;
    *value = n;
    return true;
}

// The walk of evaluate_node over `root`, in its order: the operator nodes
// as locals; false where the walk fails.
bool Generator::emit_walk(const FuzzyOp* root, std::string* value) {
    // An operator node whose inputs are still being worked through; next is the first input not
    // yet visited. The explicit stack spares deep rule graphs the recursion.
    struct Frame {
        const FuzzyOp* node;
        const ObjNode* next;
    };
    std::vector<Frame> stack;
    // The locals of a walk are visible only inside the block of their source. A node shared by two
    // sources is therefore computed anew in each, and names from the last walk must not be reused.
    done_.clear();
    // Deals with one node: an attribute needs only its member, an operator already emitted is
    // reused, one that reads attributes alone is emitted at once, and any other operator goes on
    // the stack until its inputs are done. False ends the whole walk.
    auto visit = [&](const FuzzyOp* node) -> bool {
        if (!node) {
            return false;
        }
        if (node->kind == NODE_ATTRIBUTE) {
            return node->member != nullptr;
        }
        if (node->kind == NODE_OPERATOR && done_.count(node)) {
            return true;
        }
        if (node->kind == NODE_OPERATOR) {
            // Such a node does not go on the stack and so does not count towards the depth limit.
            // One without inputs is flat as well.
            bool flat = true;
            for (const FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
                flat = flat && i && i->kind == NODE_ATTRIBUTE && i->member;
            }
            if (flat) {
                std::string v;
                if (!emit_operator(node, &v)) {
                    return false;
                }
                done_[node] = v;
                return true;
            }
        }
        // This limit also ends a circle in the graph: a node enters done_ only when it leaves the
        // stack, so a circle keeps pushing its nodes until the stack is full and the walk fails.
        if (node->kind != NODE_OPERATOR || stack.size() == kMaxDepth) {
            return false;
        }
        stack.push_back(Frame{node, node->inputs ? node->inputs->head : nullptr});
        return true;
    };
    // The root has to be an operator node. An attribute would pass visit() but have no entry in
    // done_ for the result.
    if (!visit(root)) {
        return false;
    }
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next) {
            const FuzzyOp* input = static_cast<const FuzzyOp*>(f.next->data);
            // Must happen before visit(), which may push a frame and so move the vector's
            // contents; f is not valid afterwards.
            f.next = f.next->next;
            if (!visit(input)) {
                return false;
            }
            continue;
        }
        // No input is left, so each of them has its expression ready and the node itself can be
        // emitted.
        const FuzzyOp* node = f.node;
        std::string v;
        if (!emit_operator(node, &v)) {
            return false;
        }
        done_[node] = v;
        stack.pop_back();
    }
    *value = done_.at(root);
    return true;
}

// An attribute source becomes a direct read of its slot and emits no statement; an operator source
// leaves its statements in body_ and gives back the name of its local.
bool Generator::emit_source(const FuzzyOp* source, std::string* value) {
    if (source && source->kind == NODE_ATTRIBUTE && source->member) {
        *value = grade(source->member);
        return true;
    }
    if (!source || source->kind != NODE_OPERATOR) {
        return false;  // error 32 in the simulator
    }
    return emit_walk(source, value);
}

// The counterpart of evaluate_attributes: each attribute gets a block in which a collects the
// largest source value, and the grade is stored only at the end of that block. Later attributes of
// the same variable thus read the new grade, as they do in the simulator.
bool Generator::emit_attributes(const Variable* v) {
    body_ += "    /* " + std::string(v->kind == VAR_OUTPUT ? "output " : "intermediate ") +
             c_comment(v->name) + " */\n";
    for (const Member* m : objlist_items<Member>(v->members)) {
        body_ += "    { /* " + c_comment(m->name) + " */\n        uint16_t a = 0;\n";
        for (const FuzzyOp* source : objlist_items<FuzzyOp>(m->sources)) {
            body_ += "        {\n";
            // The source is emitted in place first. Its text is then either cut off, when the
            // source fails, or taken out and put back with a deeper indentation.
            const std::size_t mark = body_.size();
            std::string value;
            const int locals = locals_;
            bool used[kHelperCount];
            // Saved so that a source whose text is thrown away does not leave helpers behind that
            // nothing calls.
            std::copy(std::begin(used_), std::end(used_), std::begin(used));
            if (!emit_source(source, &value)) {
                // The walk fails here: this attribute keeps its grade.
                body_.resize(mark);
                locals_ = locals;
                std::copy(std::begin(used), std::end(used), std::begin(used_));
                // Closes the two open blocks after the return. The attributes before this one are
                // already stored, which matches the simulator's state after such a failure.
                body_ += "        (void)a;\n        return 0;\n        }\n    }\n";
                return false;
            }
            // The source's statements one level in.
            std::string inner = body_.substr(mark);
            body_.resize(mark);
            // Each turn moves to the character after a line break. The text has to end with one:
            // the last turn then lands on the size and the loop stops, while a missing break would
            // make npos + 1 start over at 0. Empty text, as from an attribute source, skips the
            // loop.
            for (std::size_t at = 0; at < inner.size(); at = inner.find('\n', at) + 1) {
                body_ += "    " + inner.substr(at, inner.find('\n', at) + 1 - at);
            }
            // The value appears twice in the text, which is harmless because it is a local or a
            // slot and has no side effects.
            body_ += "            if (" + value + " > a) {\n                a = " + value +
                     ";\n            }\n        }\n";
        }
        body_ += "        " + grade(m) + " = a;\n    }\n";
    }
    return true;
}

// Emits the crisp value of one output by one of three ways: centre of gravity over curves,
// weighted average of singletons, or maximum height. In each the index is written only if some
// attribute contributes; otherwise the output keeps the value of the step before.
bool Generator::emit_defuzz(const Variable* v) {
    const std::int16_t method = v->defuzzify_method;
    const bool singletons = v->curve_type == CURVE_SINGLETON;
    const std::string vi = P_ + "_V_" + var_ident(v);
    std::vector<const Member*> ms;
    bool all_points = true;
    for (const Member* m : objlist_items<Member>(v->members)) {
        ms.push_back(m);
        // Needed for singletons, where the code below reads the first vertex of every attribute
        // without a further check.
        all_points = all_points && m->points && m->points->head;
    }
    // These cases fail whatever the grades are, so the failure can be settled now and the
    // generated step ends here.
    if ((method != DEFUZZ_COG && method != DEFUZZ_MAX_LEFT && method != DEFUZZ_MAX_RIGHT) ||
        (singletons && !all_points)) {
        body_ += "    return 0; /* " + c_comment(v->name) + " cannot be defuzzified */\n";
        return false;
    }
    const std::string res = num(v->resolution) + "u";
    use(kRound);
    if (method == DEFUZZ_COG && !singletons) {
        body_ +=
            "    { /* centre of gravity */\n        double area = 0.0;\n"
            "        double moment = 0.0;\n";
        for (const Member* m : ms) {
            const std::string g = grade(m);
            // Whether an attribute without vertices matters depends on its grade, so this test has
            // to be made in the generated step: at grade 0 it is passed over, at any other grade
            // the step fails.
            if (!m->points || !m->points->head) {
                body_ += "        if (" + g + " != 0) {\n            return 0;\n        }\n";
                continue;
            }
            std::vector<CogSegment> segs;
            const ObjNode* a = m->points->head;
            for (const ObjNode* b = a->next; b; a = b, b = b->next) {
                const CogSegment s = cog_segment(static_cast<const MBPoint*>(a->data),
                                                 static_cast<const MBPoint*>(b->data));
                // A segment with w 0 is left out; its slope term below would divide by zero.
                if (s.w != 0.0) {
                    segs.push_back(s);
                }
            }
            if (segs.empty()) {
                continue;
            }
            use(kCog);
            const std::string name = p_ + "_seg" + std::to_string(tables_made_++);
            std::string t = "static const " + p_ + "_segment " + name + "[] = {\n";
            for (const CogSegment& s : segs) {
                // The operands of cog_add, each formed as it forms them.
                const bool rising = s.d > 0.0;
                const double lo = rising ? s.py : s.qy;
                const double hi = rising ? s.qy : s.py;
                const double ad = rising ? s.d : -s.d;
                // The order must be that of the fields in the generated _segment struct, since the
                // initialiser names none. With w 10, py 0, qy 100 and d 100 the full area is 500,
                // the slope 10 and the base 0; at g 50 the helper then forms 50 * (100 - 25) / 10
                // + 0 = 375.
                const double terms[] = {
                    s.w,      s.py,     lo,  hi,  ad,       s.w * (s.py + s.qy) / 2.0,
                    ad / s.w, s.w * lo, s.m, s.B, s.B - s.m};
                t += "    {";
                for (const double v : terms) {
                    t += c_double(v) + ", ";
                }
                // The last field, flat. A level segment has slope 0, and the flag sends the helper
                // into the branch that does not divide by it.
                t += std::string(s.d == 0.0 ? "1" : "0") + "},\n";
            }
            tables_ += t + "};\n";
            // One call per segment: its terms are constants the compiler
            // may fold in.
            body_ +=
                "        if (" + g + " != 0) {\n            const double g = (double)" + g + ";\n";
            for (std::size_t k = 0; k < segs.size(); ++k) {
                body_ += "            " + p_ + "_cog(&" + name + "[" + num(k) +
                         "], g, &area, &moment);\n";
            }
            body_ += "        }\n";
        }
        // An area of 0 means that nothing is active: the division is avoided and the index stays
        // as it was.
        body_ += "        if (area != 0.0) {\n            s->index[" + vi + "] = " + p_ +
                 "_round(moment / area, " + res + ");\n        }\n    }\n";
        return true;
    }
    // Each singleton counts with the x of its first vertex, weighted by its grade: grade 200 at 10
    // and grade 100 at 40 give 6000 / 300 = 20.
    if (method == DEFUZZ_COG) {
        body_ +=
            "    { /* singletons, weighted average */\n        double weight = 0.0;\n"
            "        double sum = 0.0;\n";
        for (const Member* m : ms) {
            const auto* first = static_cast<const MBPoint*>(m->points->head->data);
            body_ += "        weight += (double)" + grade(m) + ";\n        sum += (double)" +
                     grade(m) + " * " + num(first->x) + ".0;\n";
        }
        body_ += "        if (weight != 0.0) {\n            s->index[" + vi + "] = " + p_ +
                 "_round(sum / weight, " + res + ");\n        }\n    }\n";
        return true;
    }
    use(kHeight);
    body_ += "    { /* maximum height */\n        uint16_t bx = 0;\n        uint16_t by = 0;\n";
    // Passed on as a constant. It decides whether a peak exactly as high as the one held replaces
    // it when it lies further right (1) or further left (0).
    const char* right = method == DEFUZZ_MAX_RIGHT ? "1" : "0";
    for (const Member* m : ms) {
        CurvePeak peak{0, 0};
        // The peaks do not depend on the grades, so they are found now and written as numbers; the
        // step only limits them by the grade.
        if (singletons) {
            const auto* first = static_cast<const MBPoint*>(m->points->head->data);
            peak = CurvePeak{first->x, first->y};
        } else {
            peak = curve_peak(m->points);
        }
        body_ += "        " + p_ + "_height(&bx, &by, " + num(peak.x) + ", " + num(peak.y) + ", " +
                 grade(m) + ", " + right + ");\n";
    }
    // by stays 0 while no attribute has both a grade and a height above 0, and the index is then
    // left alone.
    body_ += "        if (by != 0) {\n            s->index[" + vi + "] = " + p_ +
             "_round((double)bx, " + res + ");\n        }\n    }\n";
    return true;
}

// The same text goes into the header and the source. It may be formed only after the step has been
// emitted, because nodes can add slots up to then and the length of grade[] depends on their
// number.
std::string Generator::declarations() const {
    const std::size_t nv = variables_.size();
    const std::size_t ng = slot_members_.size();
    std::string h;
    h += "#include <stdint.h>\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    h += "enum {\n    " + P_ + "_VARIABLES = " + num(nv) + ",\n    " + P_ + "_GRADES = " + num(ng) +
         "\n};\n\n";
    // C allows no empty enum, so both lists are left out for a project without variables.
    if (nv) {
        h += "/* places in index[] */\nenum {\n";
        for (std::size_t i = 0; i < nv; ++i) {
            h += "    " + P_ + "_V_" + var_ident(variables_[i]) + " = " + num(i) + ", /* " +
                 c_comment(variables_[i]->name) + " */\n";
        }
        h += "};\n\n/* the first attribute of each variable in grade[] */\nenum {\n";
        for (std::size_t i = 0; i < nv; ++i) {
            h += "    " + P_ + "_G_" + var_ident(variables_[i]) + " = " +
                 num(first_grade_.at(variables_[i])) + ",\n";
        }
        h += "};\n\n";
    }
    h += "/* What a step keeps: the crisp value of every variable as a grid index and every\n"
         "   attribute grade (attributes no variable lists come last). */\n";
    // The lengths are at least 1, as standard C has no arrays of length zero. definitions() uses
    // the same rule, and the two must agree.
    h += "typedef struct " + p_ + "_state {\n    uint16_t index[" + num(nv ? nv : 1) +
         "];\n    uint16_t grade[" + num(ng ? ng : 1) + "];\n} " + p_ + "_state;\n\n";
    h += "/* The values the project held when this file was made. */\n";
    h += "void " + p_ + "_init(" + p_ + "_state *s);\n";
    h += "/* One step from the inputs' index[]: 1, or 0 where the simulator's step fails\n"
         "   (the values are then as that step leaves them). */\n";
    h += "int " + p_ + "_step(" + p_ + "_state *s);\n";
    h += "void " + p_ + "_set_index(" + p_ + "_state *s, int variable, uint16_t index);\n";
    h += "uint16_t " + p_ + "_index(const " + p_ + "_state *s, int variable);\n";
    h += "/* A real value as the grid index the simulator takes for it, and back. */\n";
    h += "void " + p_ + "_set_value(" + p_ + "_state *s, int variable, double value);\n";
    h += "double " + p_ + "_value(const " + p_ + "_state *s, int variable);\n";
    h += "\n#ifdef __cplusplus\n}\n#endif\n";
    return h;
}

std::string Generator::definitions() const {
    const std::size_t nv = variables_.size();
    std::string c;
    // Axes: lower bound, upper bound, step, resolution.
    c += "static const struct {\n    double lower;\n    double upper;\n    double step;\n"
         "    uint16_t resolution;\n} " +
         p_ + "_axes[" + num(nv ? nv : 1) + "] = {\n";
    for (const Variable* v : variables_) {
        c += "    {" + c_double(v->lower_bound) + ", " + c_double(v->upper_bound) + ", " +
             c_double(v->step) + ", " + num(v->resolution) + "},\n";
    }
    if (!nv) {
        c += "    {0.0, 0.0, 0.0, 0},\n";
    }
    c += "};\n\n";
    c += "void " + p_ + "_init(" + p_ + "_state *s)\n{\n";
    c += "    static const uint16_t start_index[" + num(nv ? nv : 1) + "] = {";
    for (std::size_t i = 0; i < nv; ++i) {
        c += (i ? ", " : "") + num(variables_[i]->value_index);
    }
    c += std::string(nv ? "" : "0") + "};\n";
    c += "    static const uint16_t start_grade[" +
         num(slot_members_.empty() ? 1 : slot_members_.size()) + "] = {";
    for (std::size_t i = 0; i < slot_members_.size(); ++i) {
        c += (i % 16 == 0 ? "\n        " : " ") + num(slot_members_[i]->grade) + ",";
    }
    c += std::string(slot_members_.empty() ? "0" : "") + "\n    };\n";
    c += "    memcpy(s->index, start_index, sizeof s->index);\n";
    c += "    memcpy(s->grade, start_grade, sizeof s->grade);\n}\n\n";
    c += "void " + p_ + "_set_index(" + p_ +
         "_state *s, int variable, uint16_t index)\n{\n"
         "    s->index[variable] = index;\n}\n\n";
    c += "uint16_t " + p_ + "_index(const " + p_ +
         "_state *s, int variable)\n{\n"
         "    return s->index[variable];\n}\n\n";
    c += "void " + p_ + "_set_value(" + p_ +
         "_state *s, int variable, double value)\n{\n"
         "    const double lower = " +
         p_ +
         "_axes[variable].lower;\n"
         "    const uint16_t resolution = " +
         p_ +
         "_axes[variable].resolution;\n"
         "    const uint16_t last = (uint16_t)(resolution ? resolution - 1 : 0);\n"
         "    if (value <= lower) {\n        s->index[variable] = 0;\n"
         "    } else if (value < " +
         p_ +
         "_axes[variable].upper) {\n"
         "        const double at = floor((value - lower) / " +
         p_ + "_axes[variable].step + " + c_double(kGridTolerance) +
         ");\n"
         "        s->index[variable] = at >= 0.0 && at <= last ? (uint16_t)at : last;\n"
         "    } else {\n        s->index[variable] = last;\n    }\n}\n\n";
    c += "double " + p_ + "_value(const " + p_ +
         "_state *s, int variable)\n{\n"
         "    return " +
         p_ + "_axes[variable].lower + s->index[variable] * " + p_ + "_axes[variable].step;\n}\n";
    return c;
}

bool Generator::run(CSource* out, CSourceMessage* error) {
    if (!check(error)) {
        return false;
    }
    std::vector<Variable*> order;
    bool order_fails = false;
    if (!generation_order(project_, &order, &order_fails, error)) {
        return false;
    }
    for (const Variable* v : order) {
        if (v->kind == VAR_OUTPUT && v->curve_type != CURVE_FUNCTION &&
            v->curve_type != CURVE_SINGLETON) {
            *error = CSourceMessage{kErrCurveType, v->name, ""};
            return false;
        }
    }
    assign_slots();
    for (const Variable* v : variables_) {
        if (v->kind != VAR_OUTPUT) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            if (objlist_is_empty(m->sources)) {
                warnings_.push_back(CSourceMessage{kErrOutputWithoutRule, v->name, m->name});
            }
        }
    }

    bool complete = true;
    if (order_fails) {
        body_ += "    return 0; /* no input variable: the simulator cannot order the rules */\n";
        complete = false;
    }
    for (const Variable* v : order) {
        if (!complete) {
            break;
        }
        if (v->kind == VAR_INPUT) {
            complete = emit_input(v);
        } else {
            complete = emit_attributes(v) && (v->kind != VAR_OUTPUT || emit_defuzz(v));
        }
    }
    if (complete) {
        body_ += "    return 1;\n";
    }

    const std::string guard = P_ + "_CONTROLLER_H";
    const std::string title = c_comment(project_->info ? project_->info->name : "");
    const std::string h_top = "/* Fuzzy controller \"" + title +
                              "\", generated by Orbweaver. */\n" + "#ifndef " + guard +
                              "\n#define " + guard + "\n\n";
    const std::string h_rest = declarations() + "\n#endif\n";

    std::string c_top = "/* Fuzzy controller \"" + title +
                        "\", generated by Orbweaver: the\n"
                        "   simulator's step in C99, bit for bit. Grades run from 0 to " +
                        scale() + ". */\n\n";
    c_top += "#include <float.h>\n#include <math.h>\n#include <string.h>\n\n";
    // Clang fuses a * b + c by default where the target can; the simulator
    // rounds each step.
    c_top += "#if defined(__clang__)\n#pragma STDC FP_CONTRACT OFF\n#endif\n\n";
    std::string c;
    if (used_[kPow]) {
        c += "/* A power that cannot be formed counts 0; define " + P_ +
             "_POWER_FAILED(base, e) to hear of it. */\n"
             "#ifndef " +
             P_ +
             "_POWER_FAILED\n#ifdef ORBWEAVER_C_MAIN\n#include <stdio.h>\n"
             "#define " +
             P_ +
             "_POWER_FAILED(base, e) \\\n"
             "    fprintf(stderr, \"Fehler beim Berechnen von %lf ^ %lf\\n\", (base), (e))\n"
             "#else\n#define " +
             P_ +
             "_POWER_FAILED(base, e) ((void)(base), (void)(e))\n"
             "#endif\n#endif\n\n";
    }
    std::string helpers;
    for (int h_ = 0; h_ < kHelperCount; ++h_) {
        if (used_[h_]) {
            helpers += expand(kHelpers[h_]) + "\n";
        }
    }
    c += helpers;
    c += tables_.empty() ? "" : tables_ + "\n";
    c += definitions() + "\n";
    c += "int " + p_ + "_step(" + p_ + "_state *s)\n{\n    (void)s;\n" + body_ + "}\n";

    // The main's table of the variables.
    std::string m;
    const std::size_t nv = variables_.size();
    m += "\n#ifdef ORBWEAVER_C_MAIN\nstatic const char *const " + p_ + "_names[" +
         num(nv ? nv : 1) + "] = {";
    for (std::size_t i = 0; i < nv; ++i) {
        m += (i ? ", " : "") + c_string(variables_[i]->name);
    }
    m += std::string(nv ? "" : "\"\"") + "};\nstatic const unsigned char " + p_ + "_kinds[" +
         num(nv ? nv : 1) + "] = {";
    std::vector<std::size_t> outputs;
    for (std::size_t i = 0; i < nv; ++i) {
        m += (i ? ", " : "") + num(static_cast<unsigned long>(variables_[i]->kind));
        if (variables_[i]->kind == VAR_OUTPUT) {
            outputs.push_back(i);
        }
    }
    m += std::string(nv ? "" : "0") + "};\nstatic const int " + p_ + "_outputs[" +
         num(outputs.empty() ? 1 : outputs.size()) + "] = {";
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        m += (i ? ", " : "") + num(outputs[i]);
    }
    m += std::string(outputs.empty() ? "0" : "") + "};\nstatic const size_t " + p_ +
         "_output_count = " + num(outputs.size()) + ";\n#endif\n";
    c += m + expand(kMain);

    // Both files carry the generation, a hash of everything else in them;
    // the source includes its header and stops the build when the header
    // holds another (a new header beside an old source).
    const std::string generation = "0x" + generation_hash({&h_top, &h_rest, &c_top, &c}) + "u";
    const std::string generation_macro = P_ + "_GENERATION";
    std::string h = h_top + "/* The source of the same export carries the same generation. */\n" +
                    "#define " + generation_macro + " " + generation + "\n\n" + h_rest;
    std::string c_head = c_top;
    if (c_source_header_name_valid(header_name_)) {
        c_head += "#include \"" + header_name_ + "\"\n\n#if !defined(" + generation_macro +
                  ") || " + generation_macro + " != " + generation + "\n#error \"" + header_name_ +
                  " comes from another export than this file: export both again\"\n"
                  "#endif\n\n";
    } else {
        // A header name an #include cannot hold: the declarations stand here.
        c_head +=
            "/* The declarations of the header, repeated so that this file stands alone. "
            "*/\n" +
            declarations() + "\n";
    }

    out->source = c_head + c;
    out->header = std::move(h);
    out->warnings = std::move(warnings_);
    return true;
}

}  // namespace

// Accepts 1 to 31 ASCII letters, digits and underscores, starting with a letter. Doubled
// underscores are refused, and so is one at the end, which would double with the underscore of a
// name such as _step. So ctl_1 passes, while 1ctl, a__b and ctl_ do not.
bool c_source_prefix_valid(const std::string& prefix) {
    if (prefix.empty() || prefix.size() > 31 ||
        !std::isalpha(static_cast<unsigned char>(prefix[0])) || prefix.back() == '_') {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(prefix[i]);
        // prefix[i - 1] is not read at i 0, because the first character is known to be a letter.
        if (c >= 0x80 || !(std::isalnum(c) || c == '_') || (c == '_' && prefix[i - 1] == '_')) {
            return false;
        }
    }
    return true;
}

// Makes a prefix from the file name that c_source_prefix_valid accepts: "out/2nd Motor-Ctrl.c"
// loses directory and extension, becomes 2nd_motor_ctrl and, because of the leading digit,
// c2nd_motor_ctrl.
std::string c_source_prefix_for(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is taken.
    std::string base = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        base.resize(dot);
    }
    std::string id;
    for (const unsigned char c : base) {
        if (c < 0x80 && std::isalnum(c)) {
            id += static_cast<char>(std::tolower(c));
        } else if (!id.empty() && id.back() != '_') {
            id += '_';
        }
    }
    if (!id.empty() && std::isdigit(static_cast<unsigned char>(id[0]))) {
        id = "c" + id;
    }
    // The cut comes before the trimming, since it can leave an underscore at the new end.
    if (id.size() > 31) {
        id.resize(31);
    }
    while (!id.empty() && id.back() == '_') {
        id.pop_back();
    }
    return id.empty() ? "fuzzy" : id;
}

// Replaces the extension: out/ctl.c gives out/ctl.h and ctl.C gives ctl.H. Where there is no
// extension, .h is appended: out.d/ctl has its dot in the directory, and in .c the dot begins the
// name, which gives .c.h.
std::string c_source_header_path(const std::string& source_path) {
    const std::size_t slash = source_path.find_last_of('/');
    const std::size_t dot = source_path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return source_path + ".h";
    }
    const std::string ext = source_path.substr(dot + 1);
    if (ext == "h") {
        return source_path + ".h";  // never the source itself
    }
    return source_path.substr(0, dot) + (ext == "C" ? ".H" : ".h");
}

FileStatus c_source_write(const std::string& path, const CSource& out, std::string* failed) {
    // The header is written while the new source still waits under its
    // temporary name, so that a failing header leaves the old source.
    const std::string header = c_source_header_path(path);
    // Kept outside the callback, because the callback can only say that something failed, not
    // which of the two files it was.
    FileStatus header_status = FileStatus::ok;
    const FileStatus status = safe_file_write(path.c_str(), [&](SafeFileOut& file) {
        // The flush brings out a write error of the source before the header is touched.
        if (!file.write(out.source) || !file.flush()) {
            return false;
        }
        header_status = safe_file_write(header.c_str(), out.header.data(), out.header.size());
        return header_status == FileStatus::ok;
    });
    // Asked first: a failed header makes the outer write fail too, and the caller should hear of
    // the header and its own status.
    if (header_status != FileStatus::ok) {
        *failed = header;
        return header_status;
    }
    if (status != FileStatus::ok) {
        *failed = path;
    }
    return status;
}

bool c_source_generate(const Project* project, const std::string& prefix, CSource* out,
                       CSourceMessage* error, const std::string& header) {
    *out = CSource{};
    *error = CSourceMessage{};
    if (!project) {
        return false;
    }
    Generator g(project, prefix, header);
    return g.run(out, error);
}

bool c_source_export(const Project* project, const std::string& path, Window owner) {
    CSource out;
    CSourceMessage error;
    if (!c_source_generate(project, c_source_prefix_for(path), &out, &error,
                           c_source_header_path(path))) {
        error_box_context(owner, error.code, ERR_CTX_CSOURCE, error.variable.c_str());
        return false;
    }
    std::string failed;
    const FileStatus status = c_source_write(path, out, &failed);
    if (status != FileStatus::ok) {
        error_box_context(owner, file_status_write_failed(status) ? kErrWrite : kErrOutputOpen,
                          ERR_CTX_CSOURCE);
        return false;
    }
    if (!out.warnings.empty()) {
        error_box_context(owner, kErrOutputWithoutRule, ERR_CTX_CSOURCE,
                          out.warnings.front().variable.c_str(),
                          out.warnings.front().member.c_str());
    }
    return true;
}
