/*
 * Turns a password into a 16-byte key with MD5 hashing and repeated RC4 passes, then encrypts or
 * decrypts database pages with AES-128-CBC. Each page uses its own key and IV, both derived from
 * that key and the page number. EncryptPage and DecryptPage both go through Crypt, so a page must
 * be decrypted under the same number it was encrypted with. The file functions cut a file into
 * pages numbered from 1 and join the results.
 */
#include "LegacyCipher.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <utility>

namespace LegacyCipher {

namespace {

// PDF's password padding string.
const unsigned char kPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

QByteArray Md5(const QByteArray &data)
{
    unsigned char digest[16];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5 failed");
    return QByteArray(reinterpret_cast<const char *>(digest), 16);
}

// RC4 is not in OpenSSL 3's default provider; it is small enough to write here.
QByteArray Rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // The keystream is XORed into a copy of the data, so the same call both encrypts and decrypts.
    QByteArray out = data;
    for (qsizetype n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(static_cast<unsigned char>(out[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

QByteArray Pad(const QByteArray &password)
{
    // The password is cut to 32 bytes, then filled from the start of kPadding: a 3-byte password
    // gets the first 29 padding bytes.
    QByteArray padded = password.left(32);
    padded.append(reinterpret_cast<const char *>(kPadding), 32 - padded.size());
    return padded;
}

QByteArray Md5Rounds(QByteArray digest)
{
    // Callers pass an already hashed value, so each use amounts to 51 MD5 steps in all.
    for (int k = 0; k < 50; ++k)
        digest = Md5(digest);
    return digest;
}

QByteArray Le32(uint32_t v)
{
    // Low byte first: page 1 becomes 01 00 00 00.
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

QByteArray PageKey(const Key &key, uint32_t page)
{
    // Hashes 24 bytes: the 16 key bytes, four page bytes and four salt bytes.
    return Md5(QByteArray(reinterpret_cast<const char *>(key.data()), 16) + Le32(page) + QByteArray("sAlT"));
}

// Park-Miller style generator (Schrage's method) seeded with page + 1.
QByteArray PageIv(uint32_t page)
{
    // The value is 64-bit so the products below cannot overflow. Page 0 seeds with 1, and its
    // first step gives 40692 because q is 0.
    int64_t z = int64_t(page) + 1;
    QByteArray seed;
    for (int j = 0; j < 4; ++j) {
        const int64_t q = z / 52774;
        z = 40692 * (z - 52774 * q) - 3791 * q;
        if (z < 0)
            z += 2147483399LL;
        seed += Le32(uint32_t(z));
    }
    return Md5(seed);
}

QByteArray Crypt(const Key &key, uint32_t page, const QByteArray &data, bool encrypt)
{
    const QByteArray pageKey = PageKey(key, page);
    const QByteArray iv = PageIv(page);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size() + 16, '\0');
    int n1 = 0;
    int n2 = 0;
    // Padding is off, so data whose length is not a multiple of 16 bytes makes the final step fail
    // and the call throw.
    const bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
                                      reinterpret_cast<const unsigned char *>(pageKey.constData()),
                                      reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n1,
                            reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n1, &n2) == 1;
    // The context is freed before the check, so a failed step does not leak it.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("AES-128-CBC failed");
    out.truncate(n1 + n2);
    return out;
}

} // namespace

Key DeriveKey(const QByteArray &password)
{
    const QByteArray userPad = Pad(password);
    // Hash of the padded empty password, used as the base of the RC4 key for all 20 passes.
    const QByteArray ownerDigest = Md5Rounds(Md5(Pad(QByteArray())));
    QByteArray ownerKey = userPad;
    // Pass i XORs every key byte with i, for i from 0 to 19.
    for (int i = 0; i < 20; ++i) {
        QByteArray rc4Key = ownerDigest;
        for (char &c : rc4Key)
            c = char(static_cast<unsigned char>(c) ^ i);
        ownerKey = Rc4(rc4Key, ownerKey);
    }
    const QByteArray digest = Md5Rounds(Md5(userPad + ownerKey));
    Key key;
    for (int i = 0; i < 16; ++i)
        key[size_t(i)] = static_cast<unsigned char>(digest[i]);
    return key;
}

QByteArray DecryptPage(const Key &key, uint32_t page, const QByteArray &data)
{
    return Crypt(key, page, data, false);
}

QByteArray EncryptPage(const Key &key, uint32_t page, const QByteArray &data)
{
    return Crypt(key, page, data, true);
}

QByteArray EncryptFile(const QByteArray &password, const QByteArray &plainFile)
{
    // Page size is read as a big-endian 16-bit value at offsets 16 and 17 of the plain header; for
    // example, bytes 04 00 give 1024.
    const int pageSize = (static_cast<unsigned char>(plainFile[16]) << 8) | static_cast<unsigned char>(plainFile[17]);
    const Key key = DeriveKey(password);
    QByteArray out;
    for (qsizetype off = 0, page = 1; off < plainFile.size(); off += pageSize, ++page)
        out += EncryptPage(key, uint32_t(page), plainFile.mid(off, pageSize));
    return out;
}

QByteArray DecryptFile(const QByteArray &password, const QByteArray &encryptedFile, int pageSize)
{
    // The page size is passed in because the header it would be read from is encrypted with page
    // 1.
    const Key key = DeriveKey(password);
    QByteArray out;
    for (qsizetype off = 0, page = 1; off < encryptedFile.size(); off += pageSize, ++page)
        out += DecryptPage(key, uint32_t(page), encryptedFile.mid(off, pageSize));
    return out;
}

} // namespace LegacyCipher
