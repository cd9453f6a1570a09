// Stored texts read back with ReadTextColumn: arbitrary bytes in a text or blob value.
// Valid UTF-8 is read as UTF-8 and anything else as Windows-1252, so nothing is lost;
// a text read this way and written again through BindText reads back the same.
#include "FuzzSupport.h"

#include "core/AnsiText.h"
#include "database/SqlStatement.h"

#include <sqlite3.h>

#include <string_view>

namespace {

sqlite3 *Database()
{
    static sqlite3 *db = [] {
        sqlite3 *handle = nullptr;
        FUZZ_CHECK(sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
        return handle;
    }();
    return db;
}

QString ReadBack(SqlStatement &statement)
{
    FUZZ_CHECK(statement.Step() == SQLITE_ROW);
    const QString text = ReadTextColumn(statement.Get(), 0);
    FUZZ_CHECK(statement.Step() == SQLITE_DONE);
    sqlite3_reset(statement.Get());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), qsizetype(size));
    SqlStatement select(Database(), "SELECT ?1", SqlStatement::Errors::Quiet);
    FUZZ_CHECK(select.IsValid());

    FUZZ_CHECK(sqlite3_bind_text(select.Get(), 1, bytes.data(), int(size), SQLITE_STATIC) == SQLITE_OK);
    const QString text = ReadBack(select);
    if (AnsiText::IsValidUtf8(bytes)) {
        FUZZ_CHECK(text.toUtf8() == raw);
    } else {
        FUZZ_CHECK(text.size() == qsizetype(size));
        FUZZ_CHECK(AnsiText::EncodeWindows1252(text) == raw);
    }

    // The same bytes as a blob value read as text.
    if (size > 0) {
        FUZZ_CHECK(select.BindBlob(1, raw));
        FUZZ_CHECK(ReadBack(select) == text);
    }

    // Written again as a 16-bit text, it reads back unchanged.
    FUZZ_CHECK(select.BindText(1, text));
    FUZZ_CHECK(ReadBack(select) == text);

    // An 8-bit text is bound up to its first zero byte.
    FUZZ_CHECK(select.BindText8(1, std::string(bytes)));
    FUZZ_CHECK(ReadBack(select) == AnsiText::ToQString(bytes.substr(0, bytes.find('\0'))));

    FUZZ_CHECK(select.BindNull(1));
    FUZZ_CHECK(ReadBack(select).isNull());
    return 0;
}
