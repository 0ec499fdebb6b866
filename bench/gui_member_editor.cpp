// Speed of the membership-function editor, offscreen at 1600 x 1000 on a
// variable of resolution 32767 with 7 attributes of 500 points each:
//
//   PaintInput     one whole frame rendered into a QImage, the first
//                  attribute selected (500 point marks, the value line)
//   PaintOutput    the same for an output whose attributes carry clipped
//                  result areas
//   ...Zigzags     the same with curves that swing over the whole grade
//                  range at every point: each covers the whole editor
//   DragStep       one mouse move while dragging an interior point of the
//                  selected attribute, with the repaint of what it changed

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <memory>

#include "engine/membership.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "platform/messages.h"
#include "shell/shell_state.h"
#include "support/project_builder.h"
#include "vareditor/member_editor.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kAttributes = 7;
constexpr int kPoints = 500;

enum class Shape { Bells, Zigzags };

// Bells: seven overlapping bell curves across the axis, sampled at 500
// points, as an imported controller has them. Zigzags: every point swings
// over the whole grade range, so each curve covers the whole editor.
Variable* make_variable(std::int16_t kind, Shape shape) {
    Variable* v = builder::variable(nullptr, "V", kind, 32767);
    for (int a = 0; a < kAttributes; ++a) {
        builder::Points points;
        const double centre = 32766.0 * (a + 0.5) / kAttributes;
        const double width = 32766.0 / kAttributes / 2;
        for (int i = 0; i < kPoints; ++i) {
            const int x = i == kPoints - 1 ? 32766 : i * 32766 / (kPoints - 1);
            const double d = (x - centre) / width;
            const int y = shape == Shape::Bells ? static_cast<int>(255 * std::exp(-d * d) + 0.5)
                                                : (i * 97 + a * 53) % 256;
            points.emplace_back(x, y);
        }
        const char name[2] = {static_cast<char>('a' + a), 0};
        Member* m = builder::member(v, name, points);
        m->grade = static_cast<Grade>(60 + 25 * a);
    }
    v->value_index = 16000;
    if (kind == VAR_OUTPUT) {
        clip_all(v);
    }
    return v;
}

struct Editor {
    Editor(std::int16_t kind, Shape shape) : variable(make_variable(kind, shape)) {
        widget = std::make_unique<MemberEditor>(variable, nullptr);
        widget->resize(kWidth, kHeight);
        widget->on_message(UM_SELECT_MEMBER, 0,
                           to_lparam(static_cast<Member*>(objlist_first(variable->members))));
    }
    ~Editor() {
        widget.reset();
        variable_free(variable);
    }
    Variable* variable;
    std::unique_ptr<MemberEditor> widget;
};

void paint(benchmark::State& state, std::int16_t kind, Shape shape) {
    Editor e(kind, shape);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        e.widget->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintInput(benchmark::State& state) {
    paint(state, VAR_INPUT, Shape::Bells);
}
void BM_PaintOutput(benchmark::State& state) {
    paint(state, VAR_OUTPUT, Shape::Bells);
}
void BM_PaintInputZigzags(benchmark::State& state) {
    paint(state, VAR_INPUT, Shape::Zigzags);
}
void BM_PaintOutputZigzags(benchmark::State& state) {
    paint(state, VAR_OUTPUT, Shape::Zigzags);
}

void send_mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void BM_DragStep(benchmark::State& state) {
    Editor e(VAR_INPUT, Shape::Bells);
    e.widget->show();
    QApplication::processEvents();
    const ObjList* points = builder::member_at(e.variable, 0)->points;
    const auto* p = static_cast<const MBPoint*>(objlist_next(points, objlist_first(points)));
    QPoint at = e.widget->device_point(p->x, p->y);
    send_mouse(e.widget.get(), QEvent::MouseButtonPress, at);
    int step = 0;
    for (auto _ : state) {
        // Up and down by a few pixels, as a hand on a mouse moves.
        at += QPoint(0, (step++ % 8) < 4 ? 3 : -3);
        send_mouse(e.widget.get(), QEvent::MouseMove, at);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    send_mouse(e.widget.get(), QEvent::MouseButtonRelease, at);
}

BENCHMARK(BM_PaintInput)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PaintOutput)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PaintInputZigzags)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_PaintOutputZigzags)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv, [] {
        // The mark size of a typical application font.
        char_width = 7;
        char_height = 16;
    });
}
