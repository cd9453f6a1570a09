#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The user's settings and remembered choices behind "Settings.ini". The file itself
// is read and written by the screens; this record never touches it.
class CKytSettings
{
public:
    static CKytSettings &Instance();

    CKytSettings() = default;

    bool SetSounds(bool v) { Sounds = v; return true; }
    bool SetUnits(bool v) { Units = v; return true; }
    bool SetDatabasePath(const QString &v) { DatabasePath = v; return true; }
    void SetGraphics(int32_t v) { Graphics = v; }
    int32_t GetGraphics() const { return Graphics; }
    bool SetLanguage(const QString &v) { Language = v; return true; }
    void SetSerialPort(const QString &v) { SerialPort = v; }
    // Only 0 (no key), 1 (built-in key) and 2 (typed password) are taken.
    bool SetEncryption(int32_t v);
    int32_t GetEncryption() const { return Encryption; }

    // A fresh copy of the built-in 16-byte key; the caller owns it.
    bool GetDatabaseKey(std::unique_ptr<unsigned char[]> &key, int32_t &length) const;

    static constexpr std::array<unsigned char, 16> kBuiltInKey = {
        0x3f, 0x9a, 0x61, 0xc0, 0x7b, 0xe2, 0x58, 0x4d,
        0x0c, 0x96, 0xea, 0x13, 0x57, 0xb8, 0xf2, 0x4e,
    };

    bool Sounds = false;
    bool Units = false;            // true metric, false imperial
    QString DatabasePath;
    int32_t Graphics = 0;
    QString Language = QStringLiteral("English.xml");
    int32_t Encryption = 0;
    bool Cooldown = false;
    QString SerialPort;
    int32_t PreviousUserID = 0;    // -1 none, once the file has been read
    int32_t PreviousProtocol = 0;
    bool AstrandAutomatic = false;
    int32_t Resolution = 0;        // 0 1024x768, 1 1280x800, 2 maximised
    int32_t TrainingMode = 0;
};
