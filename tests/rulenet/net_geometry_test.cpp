// The rule net's geometry: snapping, the connection lines, the hit test and
// the line that decides a connection.

#include <gtest/gtest.h>

#include "model/project.h"
#include "model/ruleset.h"
#include "rulenet/net_geometry.h"
#include "support/project_builder.h"
#include "support/qt_print.h"

namespace {

constexpr int cw = 8;
constexpr int ch = 16;

struct SnapCase {
    QPoint dropped;
    int cw, ch;
    QPoint snapped;
};

TEST(NetSnap, ADropLandsOnTheNearestCharacterAndHalfLine) {
    const SnapCase cases[] = {
        {{0, 0}, 8, 16, {0, 0}},
        {{3, 3}, 8, 16, {0, 0}},
        // Halves round up: 4 is half of cw, 4 half of ch / 2.
        {{4, 4}, 8, 16, {8, 8}},
        {{12, 11}, 8, 16, {16, 8}},
        {{101, 60}, 8, 16, {104, 64}},
        // An odd ch: the unit is 7, the half 3.
        {{0, 10}, 8, 15, {0, 7}},
        {{0, 11}, 8, 15, {0, 14}},
        // Left of or above the origin: back onto the canvas.
        {{-3, -3}, 8, 16, {0, 0}},
        {{-40, -100}, 8, 16, {0, 0}},
        // Beyond the scroll range: the last multiple it can reach.
        {{9000, 9000}, 8, 16, {8184, 8184}},
    };
    for (const SnapCase& c : cases) {
        EXPECT_EQ(net_snap(c.dropped, c.cw, c.ch), c.snapped)
            << c.dropped.x() << ", " << c.dropped.y() << " with " << c.cw << " × " << c.ch;
    }
}

class NetGeometryTest : public ::testing::Test {
  protected:
    void SetUp() override { project = project_create(); }
    void TearDown() override { project_free(project); }

    Variable* variable_at(const char* name, int x, int y) {
        Variable* v = builder::variable(project, name, {"a", "b"});
        v->net_x = static_cast<std::int16_t>(x);
        v->net_y = static_cast<std::int16_t>(y);
        return v;
    }
    RuleSet* rule_set_at(const char* name, int x, int y) {
        RuleSet* r = builder::rule_set(project, name);
        r->net_x = static_cast<std::int16_t>(x);
        r->net_y = static_cast<std::int16_t>(y);
        return r;
    }

    Project* project = nullptr;
};

TEST_F(NetGeometryTest, InputLinesSpreadOverTheLeftEdgeInInputOrder) {
    Variable* upper = variable_at("oben", 0, 16);
    Variable* lower = variable_at("unten", 0, 96);
    Variable* out = variable_at("aus", 400, 40);
    RuleSet* r = rule_set_at("R", 240, 32);
    ASSERT_EQ(connect_input(upper, r), MODEL_OK);
    ASSERT_EQ(connect_input(lower, r), MODEL_OK);
    ASSERT_EQ(connect_output(r, out), MODEL_OK);

    const std::vector<NetLine> lines = net_lines(project, cw, ch);
    ASSERT_EQ(lines.size(), 3u);
    // From the middle of the right edge (x + 26 cw, y + ch) to the left
    // edge at y + d · 5 ch / (n + 1): 32 + 80/3 and 32 + 160/3.
    EXPECT_EQ(lines[0].variable, upper);
    EXPECT_EQ(lines[0].line, QLine(208, 32, 240, 58));
    EXPECT_EQ(lines[1].variable, lower);
    EXPECT_EQ(lines[1].line, QLine(208, 112, 240, 85));
    // The output from the tip (x + 15 cw, y + 5 ch / 2) to the middle of
    // the left edge.
    EXPECT_EQ(lines[2].line, QLine(360, 72, 400, 56));
    // One input alone sits in the middle.
    EXPECT_EQ(net_input_line(upper, r, 1, 1, cw, ch), QLine(208, 32, 240, 72));
}

TEST_F(NetGeometryTest, TheSymbolOnTopIsFound) {
    Variable* first = variable_at("erste", 0, 0);
    Variable* second = variable_at("zweite", 40, 8);
    RuleSet* r = rule_set_at("R", 160, 0);
    // Boxes: 26 cw × 2 ch and 15 cw × 7 ch.
    EXPECT_EQ(net_symbol_rect({first, nullptr}, cw, ch), QRect(0, 0, 208, 32));
    EXPECT_EQ(net_symbol_rect({nullptr, r}, cw, ch), QRect(160, 0, 120, 112));

    EXPECT_EQ(net_symbol_at(project, {10, 4}, cw, ch), (NetSymbol{first, nullptr}));
    // The later variable lies above the earlier, a rule set above both.
    EXPECT_EQ(net_symbol_at(project, {60, 20}, cw, ch), (NetSymbol{second, nullptr}));
    EXPECT_EQ(net_symbol_at(project, {200, 20}, cw, ch), (NetSymbol{nullptr, r}));
    // The active symbol lies above everything.
    EXPECT_EQ(net_symbol_at(project, {60, 20}, cw, ch, {first, nullptr}),
              (NetSymbol{first, nullptr}));
    EXPECT_EQ(net_symbol_at(project, {200, 20}, cw, ch, {second, nullptr}),
              (NetSymbol{second, nullptr}));
    EXPECT_FALSE(net_symbol_at(project, {100, 200}, cw, ch));
    EXPECT_FALSE(net_symbol_at(nullptr, {10, 4}, cw, ch));

    EXPECT_EQ(net_extent(project, cw, ch), QRect(0, 0, 280, 112));
}

TEST_F(NetGeometryTest, TheEndOnTheRuleSetDecidesInputOrOutput) {
    Variable* v = variable_at("v", 0, 0);
    variable_at("w", 0, 200);
    RuleSet* r = rule_set_at("R", 320, 0);
    rule_set_at("S", 320, 200);
    // R spans x 320 .. 440; its middle is 320 + 60.
    const QPoint on_v(10, 10), on_w(10, 210), left(379, 50), right(380, 50), on_s(400, 250),
        empty(600, 600);
    struct Case {
        const char* what;
        QPoint from, to;
        Variable* variable;
        bool as_input;
    };
    const Case cases[] = {
        {"variable to the left half", on_v, left, v, true},
        {"variable to the right half", on_v, right, v, false},
        {"left half to the variable", left, on_v, v, true},
        {"right half to the variable", right, on_v, v, false},
        {"variable to variable", on_v, on_w, nullptr, false},
        {"rule set to rule set", left, on_s, nullptr, false},
        {"onto empty canvas", on_v, empty, nullptr, false},
        {"from empty canvas", empty, left, nullptr, false},
        {"within one symbol", left, right, nullptr, false},
    };
    for (const Case& c : cases) {
        const NetLink link = net_link_for_line(project, c.from, c.to, cw, ch);
        EXPECT_EQ(link.variable, c.variable) << c.what;
        if (c.variable) {
            EXPECT_EQ(link.rule_set, r) << c.what;
            EXPECT_EQ(link.as_input, c.as_input) << c.what;
        }
    }
}

}  // namespace
