// One lookup searches the whole language text from its start; this measures it on a file
// of realistic size (60 contexts of 25 entries), for the first and the last context.
#include "core/TextCtrl.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString WriteLanguageFile(const QTemporaryDir &dir)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TorvanQX9Translation>\n";
    for (int c = 0; c < 60; ++c) {
        xml += "  <Control name=\"Context" + QByteArray::number(c) + "\">\n";
        for (int k = 0; k < 25; ++k)
            xml += "    <Key" + QByteArray::number(k) + ">Some translated text number " + QByteArray::number(k) +
                   "</Key" + QByteArray::number(k) + ">\n";
        xml += "  </Control>\n";
    }
    xml += "</TorvanQX9Translation>\n";
    const QString path = dir.filePath(QStringLiteral("bench.xml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(xml);
    return path;
}

void GetText(benchmark::State &state)
{
    QTemporaryDir dir;
    TextCtrl texts;
    if (!texts.LoadFile(WriteLanguageFile(dir))) {
        state.SkipWithError("cannot write the language file");
        return;
    }
    const QString context = QStringLiteral("Context%1").arg(state.range(0));
    const QString key = QStringLiteral("Key24");
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.GetText(context, key));
}

} // namespace

BENCHMARK(GetText)->Arg(0)->Arg(59);
