#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class CKytDatabase_SQLite;

// How the program opens its database file, at start-up and on a database switch:
// without a key, then with the built-in key, then with a password the user types.
// Only "not a database" moves on to the next key; a locked, damaged or otherwise
// unreadable file fails at once with SQLite's error text.
namespace DatabaseKeySequence {

enum class Outcome {
    Opened,        // Encryption tells which step opened it
    OpenFailed,    // SQLite could not open the file at all
    Unreadable,    // locked, damaged, not a database: no key would help
    WrongPassword,
    Cancelled,     // no password given
};

struct Result
{
    Outcome Status = Outcome::OpenFailed;
    int Encryption = -1; // 0 no key, 1 built-in key, 2 typed password
    int SqliteCode = 0;
    std::string Error;   // SQLite's error text when it failed
    bool Ok() const { return Status == Outcome::Opened; }
};

// Asked once, after both other steps; no value means the user cancelled.
using PasswordPrompt = std::function<std::optional<QString>()>;

// On success the database is open with the key that worked stored in it; on
// failure it is closed and holds no key.
Result Open(CKytDatabase_SQLite &db, const std::string &path, const PasswordPrompt &prompt);

} // namespace DatabaseKeySequence
