// The tank example in the workbench, closed through the plant plug-in: the
// data generator's Start runs 1 000 steps whose level comes from the tank
// and whose valve goes back to it, and the data recorder shows the level
// settle at its set point.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "channels/channel_registry.h"
#include "engine/simulator.h"
#include "foundation/objlist.h"
#include "frame_fixture.h"
#include "model/text.h"
#include "shell/commands.h"
#include "shell/settings.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_window.h"
#include "simwindows/simwindows_register.h"

namespace {

const std::string kPlant = std::string(ORB_EXAMPLE_CHANNELS) + "/tank_plant.so";

class TankLoop : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        simulator_init(project);
        simwindows_register(kinds.kinds());
        tools_init();
        frame->resize(1000, 700);
        frame->show();
        project_dialog_answer = 1;
        ASSERT_TRUE(frame->open_project_file(QString(ORB_SOURCE_DIR) + "/examples/02-tank.fp"));
        dll_registry = channel_registry_create({kPlant});
        const char* names[] = {"level", "rate", "valve"};
        for (std::int16_t i = 0; i < 3; ++i) {
            Variable* v = variable_find(project->variables, names[i]);
            ASSERT_NE(v, nullptr);
            v->data_source = SOURCE_EXTERNAL;
            text_set(v->dll_name, kPlant.c_str(), kDllNameChars);
            text_set(v->channel_name, names[i], kChannelNameChars);
            v->channel_id = i;
        }
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        objlist_destroy_all(dll_registry);
        dll_registry = nullptr;
        FrameFixture::TearDown();
    }

    ScopedWindowKinds kinds;
};

TEST_F(TankLoop, TheRecorderShowsTheLevelSettleAtTheSetPoint) {
    frame->command(CMD_GENERATOR);
    frame->command(CMD_RECORDER);
    auto* generator =
        qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    auto* recorder =
        qobject_cast<RecorderWindow*>(OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
    ASSERT_TRUE(generator && recorder);
    generator->count_edit()->setText("999");  // steps 0 ... 999
    generator->start_button()->setEnabled(true);
    QTest::mouseClick(generator->start_button(), Qt::LeftButton);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    while ((project->sim_running || generator->own_run()) && clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(project->sim_running, 0);
    EXPECT_TRUE(box_texts().empty());

    const Variable* level = variable_find(project->variables, "level");
    const Trace& trace = recorder->model().history().traces.at(0);
    ASSERT_EQ(trace.variable, level);
    ASSERT_EQ(trace_size(trace), 1000u);
    // Grid index 100 is the set point; 2 % of the range is 4 grid steps.
    EXPECT_LT(trace_sample(trace, 999), 50);  // the tank started empty
    for (std::size_t k = 0; k < 500; ++k) {
        EXPECT_NEAR(trace_sample(trace, k), 100, 4) << "step " << 999 - k;
    }
    EXPECT_EQ(level->dll_handle, nullptr);  // the channels closed with the run

    // "Öffnen" cancelled after the run: the recorder and what it recorded
    // stay.
    const auto newest = trace_sample(trace, 0);
    const std::size_t traces = recorder->model().history().traces.size();
    files = {QString()};
    frame->command(CMD_OPEN);
    ASSERT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance), recorder);
    ASSERT_EQ(recorder->model().history().traces.size(), traces);
    EXPECT_EQ(trace_size(recorder->model().history().traces.at(0)), 1000u);
    EXPECT_EQ(trace_sample(recorder->model().history().traces.at(0), 0), newest);
}

}  // namespace
