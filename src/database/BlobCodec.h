#pragma once

#include <QByteArray>

#include <bit>
#include <cstdint>

// Blob columns hold raw little-endian elements without header or count. Bytes
// are put and taken one by one, never through casts of unaligned pointers.
namespace BlobCodec {

inline void AppendU32(QByteArray &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline uint32_t ReadU32(const char *p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

inline void AppendI32(QByteArray &out, int32_t v) { AppendU32(out, static_cast<uint32_t>(v)); }
inline int32_t ReadI32(const char *p) { return static_cast<int32_t>(ReadU32(p)); }

inline void AppendF64(QByteArray &out, double v)
{
    const auto bits = std::bit_cast<uint64_t>(v);
    AppendU32(out, uint32_t(bits & 0xFFFFFFFFu));
    AppendU32(out, uint32_t(bits >> 32));
}

inline double ReadF64(const char *p)
{
    return std::bit_cast<double>(uint64_t(ReadU32(p)) | (uint64_t(ReadU32(p + 4)) << 32));
}

// How many whole elements of the given size a blob holds; a shorter rest is ignored.
inline qsizetype Count(const QByteArray &blob, qsizetype elementSize)
{
    return blob.size() / elementSize;
}

} // namespace BlobCodec
