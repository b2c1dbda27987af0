// What the benchmarks share: the analysis definitions the program gets from its service (without
// them no measurement has a name, and a report or workbook holds no row worth timing), running a
// reference tool, the goals, and a run that ends in failure when a benchmark finds its output wrong
// or empty or misses its goal.
#pragma once

#include "core/engine/CephEngine.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace bench {

// Set by Fail; Main then ends the run with status 1.
inline bool& Failed() {
    static bool failed = false;
    return failed;
}

// Marks the benchmark as failed with the reason, printed in its row and at the end of the run.
inline void Fail(benchmark::State& state, const QString& reason) {
    Failed() = true;
    std::fprintf(stderr, "FAILED: %s\n", reason.toUtf8().constData());
    state.SkipWithError(reason.toUtf8().constData());
}

// A goal on the ratio of our time to the reference's, both measured in the same run: at most
// `goal` times the reference (kAtMost), or the reference at least `goal` times ours (kAtLeast,
// `ratio` being reference / ours). Prints both as counters; a miss is printed with its figures and
// ends the run with status 1, the row's counters kept.
enum class goal_kind { kAtMost, kAtLeast };
inline void CheckGoal(benchmark::State& state, const QString& what, double ratio, double goal,
                      goal_kind kind = goal_kind::kAtMost, const char* name = "ratio") {
    state.counters[name] = ratio;
    state.counters["goal"] = goal;
    const bool met = ratio > 0 && (kind == goal_kind::kAtMost ? ratio <= goal : ratio >= goal);
    if (met)
        return;
    Failed() = true;
    std::fprintf(stderr, "GOAL MISSED: %s: %s %.3f, goal %s %g\n", what.toUtf8().constData(), name, ratio,
                 kind == goal_kind::kAtMost ? "<=" : ">=", goal);
    state.SetLabel("GOAL MISSED");
}

// The whole run; 1 when a benchmark failed.
inline int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Failed() ? 1 : 0;
}

// The canonical definitions document the test service answers with; false when it cannot be read
// or the engine refuses it.
inline bool LoadDefinitions(CCephEngine& engine) {
    QFile file(QStringLiteral(ZEVRA_FIXTURES_DIR "/analysis_definitions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(file.readAll().toStdString());
    return Json::parseFromStream(builder, in, &value, &errors) && engine.LoadServerDefinitions(value) == 0;
}

// Runs a tool to its end with `input` on its standard input; its standard output, or a null array
// when it could not run or failed.
inline QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                          int timeoutMs = 60000) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QByteArray();
    QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

inline double Milliseconds(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench
