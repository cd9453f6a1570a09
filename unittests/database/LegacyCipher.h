#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// An independent implementation, on OpenSSL, of the wxSQLite3 AES-128 page codec
// in its legacy layout: the password is turned into the AES key the way PDF's
// standard security handler does it (MD5 and RC4, empty owner password), each
// page gets its own key MD5(key, page number, "sAlT") and an IV from a small
// generator seeded with the page number, and every page, page 1 included, is
// AES-128-CBC encrypted whole.
namespace LegacyCipher {

using Key = std::array<unsigned char, 16>;

Key DeriveKey(const QByteArray &password);
QByteArray DecryptPage(const Key &key, uint32_t page, const QByteArray &data);
QByteArray EncryptPage(const Key &key, uint32_t page, const QByteArray &data);

// Every page of a plain database file encrypted; the page size is read from its header.
QByteArray EncryptFile(const QByteArray &password, const QByteArray &plainFile);
QByteArray DecryptFile(const QByteArray &password, const QByteArray &encryptedFile, int pageSize);

} // namespace LegacyCipher
