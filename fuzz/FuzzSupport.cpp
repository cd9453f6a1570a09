/*
 * Gives fuzz targets one scratch folder per process and writes or removes named files in it,
 * aborting through FUZZ_CHECK when the folder or a write fails.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzSupport {

QString ScratchDir()
{
    // Static, so every call returns the same folder.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torvan-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

void RemoveFile(const QString &name)
{
    QFile::remove(ScratchDir() + QLatin1Char('/') + name);
}

} // namespace FuzzSupport
