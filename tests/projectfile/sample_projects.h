/*
 * Builds complete in-memory projects from constants and a few arguments, so the same call gives
 * the same project each time. The order of steps matters: variables with their attributes come
 * first, then rule sets, then the connections between them, and only then are attribute nodes
 * placed and operators linked to them. The caller owns the returned project and releases it with
 * project_free. The seed corpus test compares the bytes written from these projects with committed
 * files, so changing a value, or the order in which objects are made, can make that test fail.
 */
#pragma once
// Projects of several shapes, built with the shared builder, for the
// project-file and command-line tests and the file benchmarks. Header only.

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "support/project_builder.h"

namespace sample {

// The dates are fixed text rather than today's date, which keeps the written bytes the same from
// run to run. The umlauts in the author exercise the conversion of text on writing and reading.
inline ProjectInfo* make_info(const char* name, const char* description) {
    auto* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
    text_set(info->name, name, kInfoNameChars);
    text_set(info->directory, "/home/regler/", kDirectoryChars);
    text_set(info->description, description, kDescriptionChars);
    text_set(info->author, "Jürgen Maß", kAuthorChars);
    text_set(info->department, "Regelungstechnik", kDepartmentChars);
    text_set(info->start_date, " 5.03.1992", kDateChars);
    text_set(info->last_edit_date, "12.11.1993", kDateChars);
    return info;
}

// A variable on [lower, upper] with `names.size()` triangular attributes,
// appended to the project.
inline Variable* add_variable(Project* p, const char* name, const char* unit,
                              const std::vector<const char*>& names, std::uint16_t resolution = 256,
                              double lower = 0.0, double upper = 100.0) {
    Variable* v = builder::variable(p, name, VAR_UNCONNECTED, resolution, lower, upper);
    text_set(v->unit, unit, kNameChars);
    v->value_index = static_cast<std::uint16_t>(resolution / 3);
    // The new variable is already in the list, hence the minus one: the first stands at x = 10,
    // the second at 50.
    v->net_x = static_cast<std::int16_t>(10 + (objlist_count(p->variables) - 1) * 40);
    v->net_y = 20;
    const int n = static_cast<int>(names.size());
    const int last = resolution - 1;
    // Distance between neighbouring peaks, rounded down. For 256 steps and three names it is 255 /
    // 2 = 127, giving peaks at 0, 127 and 254. A single name divides by 1 and peaks at 0. The
    // resolution must be at least the number of names, or the width becomes 0 and the peaks
    // coincide.
    const int width = last / (n > 1 ? n - 1 : 1);
    for (int i = 0; i < n; ++i) {
        const int peak = i * width;
        builder::Points points;
        // The conditions keep x strictly rising and close the curve at both ends of the grid. With
        // width 127 the middle attribute gets (0,0), (127,255), (254,0), (255,0); its left foot
        // would fall on 0 and is left out as a duplicate.
        if (peak > 0) {
            points.push_back({0, 0});
            if (peak - width > 0) {
                points.push_back({peak - width, 0});
            }
        }
        points.push_back({peak, 255});
        if (peak + width < last) {
            points.push_back({peak + width, 0});
        }
        if (peak < last) {
            points.push_back({last, 0});
        }
        Member* m = builder::member(v, names[static_cast<std::size_t>(i)], points);
        m->grade = static_cast<Grade>(i * 17);
    }
    return v;
}

inline RuleSet* add_rule_set(Project* p, const char* name, std::int16_t edit_mode) {
    RuleSet* rs = builder::rule_set(p, name);
    rs->edit_mode = edit_mode;
    rs->net_x = static_cast<std::int16_t>(100 + (objlist_count(p->rule_sets) - 1) * 50);
    rs->net_y = 60;
    return rs;
}

using builder::member_at;

// Places the attribute nodes of a rule set in columns, so that the sorted
// lists have a defined order; `spread` 0 leaves them all at (0, 0).
inline void place_nodes(RuleSet* rs, int spread) {
    // One counter serves both columns, so rows run on from input to output nodes and no two
    // attribute nodes share a row unless the spread is 0. Operators are skipped and keep the place
    // they were made with.
    int i = 0;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
        if (n->kind == NODE_ATTRIBUTE) {
            n->col = static_cast<std::int16_t>(n->role == ROLE_INPUT ? 10 : 400);
            n->row = static_cast<std::int16_t>(i++ * spread);
        }
    }
}

// The block holds the bare bytes without a terminating zero, so readers must go by text_size. The
// text must stay below 65536 bytes to fit the 16-bit size.
inline void add_text(RuleSet* rs, const std::string& text) {
    rs->text = mem_alloc(static_cast<std::uint16_t>(text.size()));
    std::memcpy(rs->text, text.data(), text.size());
    rs->text_size = static_cast<std::uint16_t>(text.size());
}

inline void add_extra(Project* p, std::size_t size) {
    p->extra_data = mem_alloc(static_cast<std::uint16_t>(size));
    // The pattern 3, 10, 17 and so on wraps at 256 and repeats no value within 256 bytes, so a
    // shifted or cut block is noticed. Byte 299 is 2096 mod 256 = 48.
    for (std::size_t i = 0; i < size; ++i) {
        static_cast<std::uint8_t*>(p->extra_data)[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    p->extra_size = static_cast<std::uint16_t>(size);
}

// A controller with everything a file can hold: umlauts in names and texts,
// a 3 x 3 matrix of AND rules, a weighted and a gamma rule, an intermediate
// variable between two rule sets, a rule-set text block and a trailing
// block.
inline Project* full_project(int spread = 12) {
    Project* p = project_create();
    p->info = make_info("Kühlung", "Temperaturregler für den Kühlwasserkreislauf, Größe 2");
    Variable* temp = add_variable(p, "Temperatur", "°C", {"kalt", "mäßig", "heiß"}, 256, -20, 80);
    Variable* rate = add_variable(p, "Änderung", "K/s", {"fällt", "gleich", "steigt"}, 512, -5, 5);
    Variable* valve = add_variable(p, "Ventil", "%", {"zu", "halb", "auf"}, 1024);
    Variable* pump = add_variable(p, "Pumpe", "U/min", {"aus", "an"}, 128, 0, 3000);
    valve->defuzzify_method = DEFUZZ_MAX_RIGHT;
    pump->curve_type = CURVE_SINGLETON;
    pump->data_source = SOURCE_EXTERNAL;
    text_set(pump->dll_name, "kanäle.so", kDllNameChars);
    text_set(pump->channel_name, "Ausgang 3", kChannelNameChars);
    pump->channel_id = 3;

    RuleSet* r1 = add_rule_set(p, "Kühlregeln", EDIT_MATRIX);
    connect_input(temp, r1);
    connect_input(rate, r1);
    connect_output(r1, valve);
    place_nodes(r1, spread);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            FuzzyOp* a =
                builder::op_at(r1, OP_AND, 200, static_cast<std::int16_t>((i * 3 + j) * spread));
            node_link(a, builder::node(r1, temp, i));
            node_link(a, builder::node(r1, rate, j));
            // node_link takes the fed node first and its source second. The sum i + j runs from 0
            // to 4 and halves to 0, 0, 1, 1, 2, so every attribute of the valve is used.
            node_link(builder::node(r1, valve, (i + j) / 2), a);
        }
    }
    add_text(r1, "WENN Temperatur = kalt UND Änderung = fällt DANN Ventil = zu\r\n");

    RuleSet* r2 = add_rule_set(p, "Pumpe", EDIT_NETWORK);
    connect_input(valve, r2);
    connect_input(temp, r2);
    connect_output(r2, pump);
    place_nodes(r2, spread);
    // The weighting is made before the OR that feeds it, so a link points to a node later in the
    // list. The round-trip test expects the parameters in this order of creation: 0.75, 1.0, 0.25,
    // then three times 1.0.
    FuzzyOp* w = builder::op_at(r2, OP_WEIGHT, 250, 5, 0.75);
    FuzzyOp* o = builder::op_at(r2, OP_OR, 200, 0);
    node_link(o, builder::node(r2, valve, 2));
    node_link(o, builder::node(r2, temp, 2));
    node_link(w, o);
    node_link(builder::node(r2, pump, 1), w);
    FuzzyOp* g = builder::op_at(r2, OP_GAMMA, 200, 30, 0.25);
    node_link(g, builder::node(r2, valve, 0));
    node_link(g, builder::node(r2, temp, 0));
    // Together with the direct link below, this gives the pump's first attribute two sources, the
    // count the round-trip test checks.
    node_link(builder::node(r2, pump, 0), g);
    // A direct attribute-to-attribute rule.
    node_link(builder::node(r2, pump, 0), builder::node(r2, valve, 1));
    // A braced list is evaluated from left to right, which fixes the order in which the three
    // operators are made.
    for (FuzzyOp* op :
         {builder::op_at(r2, OP_AVERAGE, 300, 40), builder::op_at(r2, OP_PRODUCT, 300, 50),
          builder::op_at(r2, OP_SUM, 300, 60)}) {
        node_link(op, builder::node(r2, valve, 1));
        node_link(op, builder::node(r2, temp, 1));
        node_link(builder::node(r2, pump, 1), op);
    }
    // The kinds match the connections above: the valve is an output of the first rule set and an
    // input of the second.
    temp->kind = VAR_INPUT;
    rate->kind = VAR_INPUT;
    valve->kind = VAR_INTERMEDIATE;
    pump->kind = VAR_OUTPUT;
    add_extra(p, 300);
    return p;
}

// A project with a description only.
inline Project* empty_project() {
    Project* p = project_create();
    p->info = make_info("Leer", "");
    return p;
}

// A variable that is connected nowhere and a rule set without variables.
inline Project* loose_project() {
    Project* p = project_create();
    // Resolution 2 is the smallest grid the writer accepts; the attribute becomes just (0,255) and
    // (1,0).
    add_variable(p, "Lose", "", {"a"}, 2, 0, 1);
    add_rule_set(p, "Ohne", EDIT_TEXT);
    add_extra(p, 1);
    return p;
}

// A rule set of n x n AND rules over two inputs of n attributes each into
// one output of 7: about n * n rules.
inline Project* matrix_project(int n) {
    Project* p = project_create();
    p->info = make_info("Matrix", "generiert");
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("t" + std::to_string(i));
    }
    // The pointers are taken only after all names are in place, since a growing vector moves its
    // strings. The names must outlive both uses below.
    std::vector<const char*> cnames;
    for (const std::string& s : names) {
        cnames.push_back(s.c_str());
    }
    Variable* x = add_variable(p, "x", "", cnames, 4096);
    Variable* y = add_variable(p, "y", "", cnames, 4096);
    Variable* z = add_variable(p, "z", "", {"z0", "z1", "z2", "z3", "z4", "z5", "z6"}, 4096);
    RuleSet* rs = add_rule_set(p, "R", EDIT_MATRIX);
    connect_input(x, rs);
    connect_input(y, rs);
    connect_output(rs, z);
    place_nodes(rs, 3);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The row numbers the rules from 0 to n * n - 1, which fits 16 bits up to n = 181.
            FuzzyOp* a = builder::op_at(rs, OP_AND, 200, static_cast<std::int16_t>(i * n + j));
            node_link(a, builder::node(rs, x, i));
            node_link(a, builder::node(rs, y, j));
            // Spreads the sums 0 to 2n - 2 over the seven outputs. For n = 5 the sum 4 gives 28 /
            // 9 = 3 and the largest, 8, gives 56 / 9 = 6, so the index stays below 7.
            node_link(builder::node(rs, z, (i + j) * 7 / (2 * n - 1)), a);
        }
    }
    return p;
}

}  // namespace sample
