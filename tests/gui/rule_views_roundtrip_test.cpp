// One rule set through all four of its views, chosen in the rule-set
// dialog, with the text view's "Übernehmen" on the generated text: the
// project saved afterwards says what it said before, apart from where the
// nodes stand. Applying a text builds the operators anew in the text's
// order, so nodes are compared by what they are, not by their index.

#include <nlohmann/json.hpp>

#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "rule_views_fixture.h"
#include "ruleeditors/rule_text_window.h"
#include "shell/commands.h"
#include "widgets/rule_net_icon.h"

namespace {

using nlohmann::json;

// What node `index` of a rule set's nodes is: its attribute, or its
// operator and parameter over what feeds it.
std::string node_text(const json& nodes, const json& index) {
    const json& n = nodes.at(index.get<std::size_t>());
    if (!n["member"].is_null()) {
        return n["member"].get<std::string>();
    }
    std::vector<std::string> inputs;
    for (const json& in : n["inputs"]) {
        inputs.push_back(node_text(nodes, in));
    }
    std::sort(inputs.begin(), inputs.end());
    std::string text = n["op_type"].dump() + "(" + n["param"].dump() + ")[";
    for (const std::string& in : inputs) {
        text += in + ";";
    }
    return text + "]";
}

// Node references and lists of them as sorted texts.
json node_texts(const json& nodes, const json& refs) {
    std::vector<std::string> texts;
    for (const json& ref : refs) {
        texts.push_back(node_text(nodes, ref));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// `info --json` of a project file, without the nodes' places and indices.
json model_of(const std::string& path) {
    const CliResult run = cli_run_program(ORB_CLI_PATH, {"info", "--json", path});
    EXPECT_EQ(run.status, 0) << run.err;
    json model = json::parse(run.out, nullptr, false);
    std::map<std::string, json> nodes_of;
    for (const json& rule_set : model["rule_sets"]) {
        nodes_of[rule_set["name"].get<std::string>()] = rule_set["nodes"];
    }
    for (json& v : model["variables"]) {
        for (json& m : v["members"]) {
            std::vector<std::string> sources;
            for (const json& s : m["sources"]) {
                const std::string set = s[0].get<std::string>();
                sources.push_back(set + ":" + node_text(nodes_of[set], s[1]));
            }
            std::sort(sources.begin(), sources.end());
            m["sources"] = sources;
        }
    }
    for (json& rule_set : model["rule_sets"]) {
        const json nodes = rule_set["nodes"];
        std::vector<std::string> canon;
        for (json n : nodes) {
            n["inputs"] = node_texts(nodes, n["inputs"]);
            n["outputs"] = node_texts(nodes, n["outputs"]);
            for (const char* field : {"index", "col", "row"}) {
                n.erase(field);
            }
            canon.push_back(n.dump());
        }
        std::sort(canon.begin(), canon.end());
        rule_set["nodes"] = canon;
    }
    return model;
}

using RuleViewsRoundTrip = RuleViewsFixture;

TEST_F(RuleViewsRoundTrip, AllFourViewsAndTheAppliedTextChangeNothingButPlaces) {
    const std::string example = std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp";
    ASSERT_TRUE(frame->open_project_file(QString::fromStdString(example)));
    RuleSet* tank = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    ASSERT_NE(tank, nullptr);
    const std::int16_t first_mode = tank->edit_mode;
    // Saved by the frame before and after, so that what a save writes
    // (directory, date) is the same on both sides.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("tank.fp")).toStdString();
    files.push_back(QString::fromStdString(path));
    ASSERT_EQ(frame->command(CMD_SAVE_AS), 1);
    const json before = model_of(path);
    ASSERT_FALSE(before["rule_sets"][0]["nodes"].empty());

    std::vector<std::int16_t> modes = {EDIT_NETWORK, EDIT_MATRIX, EDIT_TEXT, EDIT_TABLE,
                                       first_mode};
    for (const std::int16_t mode : modes) {
        dialogs.then([mode](QDialog* d) {
            auto* button = find_control<QRadioButton>(d, 100 + mode);
            ASSERT_TRUE(button->isEnabled()) << mode;
            QTest::mouseClick(button, Qt::LeftButton, {},
                              QPoint(button->height() / 2, button->height() / 2));
            QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
        });
        ASSERT_TRUE(window_kinds().edit_ruleset_dialog(frame.get(), project, tank));
        ASSERT_EQ(tank->edit_mode, mode);
        // The rule net opens the view of the new mode in place of the old.
        OrbWindow::destroy(OrbWindow::from_handle(tank->window));
        ASSERT_TRUE(open_ruleset_window(tank)) << mode;
        QTest::qWait(1);
        // Every view wears the rule net's icon.
        EXPECT_EQ(OrbWindow::from_handle(tank->window)->windowIcon().cacheKey(),
                  rule_net_icon().cacheKey())
            << mode;
        if (auto* text = dynamic_cast<RuleTextWindow*>(OrbWindow::from_handle(tank->window))) {
            // The generated text, touched so that it can be applied.
            text->edit()->setFocus();
            text->edit()->moveCursor(QTextCursor::End);
            QTest::keyClick(text->edit(), Qt::Key_Return);
            QTest::mouseClick(text->apply_button(), Qt::LeftButton);
            EXPECT_TRUE(boxes.empty());
        }
    }
    ASSERT_EQ(frame->command(CMD_SAVE), 1);
    EXPECT_EQ(model_of(path), before);
}

}  // namespace
