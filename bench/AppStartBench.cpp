// The program from its process start to the main menu shown, on a shared file of
// 10,000 persons in 100 groups with 100,000 stored tests, next to the fixed waits of
// the start (the splash's 1000 ms load timer and 500 ms result display). The program
// runs offscreen from a folder of its own, with no ergometer; peak memory is its
// VmHWM just before it is closed. TORVAN_BENCH_DB keeps the file for later runs,
// TORVAN_BENCH_SAMPLES sets the samples per stored test (default 360).
//
//   build/bin/appstart_bench --benchmark_counters_tabular=true
#include "DemoDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr double kFixedWaitsMs = 1000.0 + 500.0;

int SamplesPerTest()
{
    const char *text = std::getenv("TORVAN_BENCH_SAMPLES");
    const int n = text ? std::atoi(text) : 360;
    return n > 0 ? n : 360;
}

struct BenchFolder
{
    std::unique_ptr<QTemporaryDir> Dir;
    QString Database;
    bool Ready = false;
};

const BenchFolder &Folder()
{
    static const BenchFolder folder = [] {
        BenchFolder f;
        f.Dir = std::make_unique<QTemporaryDir>();
        const char *kept = std::getenv("TORVAN_BENCH_DB");
        f.Database = kept && *kept ? QString::fromLocal8Bit(kept) : f.Dir->filePath(QStringLiteral("big.s3db"));
        if (!QFile::exists(f.Database)) {
            DemoDatabaseSpec spec;
            spec.Groups = 100;
            spec.Persons = 10000;
            spec.Tests = 100000;
            spec.SamplesPerTest = SamplesPerTest();
            std::fprintf(stderr, "Generating %s (10,000 persons, 100,000 tests of %d samples)...\n",
                         qPrintable(f.Database), spec.SamplesPerTest);
            std::string error;
            if (!DemoDatabase::Write(f.Database.toStdString(), spec, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return f;
            }
        }
        // The program's folder: itself, its texts, and Settings.ini naming the file.
        const QString bin = QCoreApplication::applicationDirPath();
        const QString app = f.Dir->filePath(QStringLiteral("app"));
        QDir().mkpath(app + QStringLiteral("/Languages"));
        QDir().mkpath(f.Dir->filePath(QStringLiteral("no-ports")));
        f.Ready = QFile::copy(bin + QStringLiteral("/torvan-touch"), app + QStringLiteral("/torvan-touch"))
            && QFile::copy(bin + QStringLiteral("/Languages/English.xml"), app + QStringLiteral("/Languages/English.xml"));
        QFile ini(app + QStringLiteral("/Settings.ini"));
        f.Ready = f.Ready && ini.open(QIODevice::WriteOnly)
            && ini.write(QStringLiteral("[Settings]\r\nResolution=1\r\n[Database]\r\nOptional Path=%1\r\n")
                             .arg(f.Database)
                             .toUtf8())
                > 0;
        return f;
    }();
    return folder;
}

double PeakMemoryMiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

void StartToMenu(benchmark::State &state)
{
    const BenchFolder &f = Folder();
    if (!f.Ready) {
        state.SkipWithError("the benchmark folder could not be made");
        return;
    }
    double peak = 0.0;
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TORVAN_PORT_DIR"), f.Dir->filePath(QStringLiteral("no-ports")));
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(f.Dir->filePath(QStringLiteral("app/torvan-touch")), {QStringLiteral("-debug")});
        QByteArray errors;
        bool shown = false;
        while (!shown && process.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            process.waitForReadyRead(5);
            errors += process.readAllStandardError();
            shown = errors.contains("Main menu shown");
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!shown) {
            state.SkipWithError(("no main menu: " + errors.toStdString()).c_str());
            process.kill();
            process.waitForFinished();
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        peak = std::max(peak, PeakMemoryMiB(process.processId()));
        process.terminate();
        process.waitForFinished(20000);
    }
    state.counters["fixed_waits_ms"] = kFixedWaitsMs;
    state.counters["peak_MiB"] = peak;
}

} // namespace

BENCHMARK(StartToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
