#pragma once
// The main of every window benchmark: offscreen unless QT_QPA_PLATFORM says
// otherwise, one QApplication, then the benchmarks of the program.

#include <benchmark/benchmark.h>
#include <QApplication>

// `setup` runs once the application exists, before the first benchmark.
inline int gui_bench_main(int argc, char** argv, void (*setup)() = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (setup) {
        setup();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
