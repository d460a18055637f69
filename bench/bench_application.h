// SPDX-License-Identifier: MIT
// The application that the window benchmarks run in: offscreen unless
// QT_QPA_PLATFORM names a platform (xcb under an X server), with the
// terminal's own start-up settings.
#pragma once

#include "start_up.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <QtGlobal>

#include <memory>

inline std::unique_ptr<QApplication> BenchmarkApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    PrepareApplication(*application);
    return application;
}

// The whole of a window benchmark's main().
inline int RunWindowBenchmarks(int argc, char** argv)
{
    const auto application = BenchmarkApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
