#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise is a finding like a crash: say which one and abort, so libFuzzer
// keeps the input as a crash artifact.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__,      \
                         __LINE__);                                                       \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace FuzzSupport {

// A private folder for the files a target hands to code that reads files; it is
// removed when the process ends.
QString ScratchDir();

// Writes the bytes to the named file in the scratch folder and returns its path.
QString WriteFile(const QString &name, const QByteArray &bytes);
void RemoveFile(const QString &name);

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport
