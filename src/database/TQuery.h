#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

// The older program kept its data in another database engine. The import reads
// its tables through this small query interface, shaped after that engine's
// query classes: SQL text with named parameters, a result set walked row by row
// and fields read by name in the form the caller asks for.

// A query that cannot run: bad SQL, a missing table or column, a closed query.
class EDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be had in the asked form, such as a text that is no number.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One value of the current row, named after its column.
class TField
{
public:
    using Value = std::variant<std::monostate, int64_t, double, QString, QByteArray>;

    TField() = default;
    TField(std::string name, Value value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string &FieldName() const { return m_name; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }

    // NULL reads as "", 0, day 0 and false.
    QString AsString() const;
    int32_t AsInteger() const;
    // A day number; a text in ISO form ("yyyy-MM-dd hh:mm:ss") is local time.
    double AsDateTime() const;
    bool AsBoolean() const;

    // The bytes of a blob; a value stored in any other form has none.
    QByteArray BlobBytes() const;

    // The day numbers the older engine could hold: 1 January 0001 to 31 December 9999.
    static constexpr double kFirstDay = -693593.0;
    static constexpr double kDayAfterLast = 2958466.0;

private:
    [[noreturn]] void CannotConvert(const char *form) const;

    std::string m_name;
    Value m_value;
};

// Reads a blob field from its start; never past its end.
class TBlobStream
{
public:
    explicit TBlobStream(const TField &field) : m_bytes(field.BlobBytes()) {}

    int64_t Size() const { return m_bytes.size(); }
    // From the start, clamped to the blob; the new position.
    int64_t Seek(int64_t offset);
    // Copies up to count bytes; the number copied.
    int64_t Read(void *buffer, int64_t count);

    // The whole blob from its start.
    static QByteArray ReadAll(const TField &field);

private:
    QByteArray m_bytes;
    int64_t m_position = 0;
};

class TParam
{
public:
    void SetAsString(const QString &text) { m_text = text; }
    const QString &AsString() const { return m_text; }

private:
    QString m_text;
};

// Failures raise EDatabaseError; LastError keeps the text of the last one.
class TQuery
{
public:
    virtual ~TQuery() = default;

    // The result set goes; the compiled statement stays.
    virtual void Close() = 0;
    // A new text closes, unprepares and forgets the parameters.
    virtual void SetSql(const std::string &sql) = 0;
    const std::string &Sql() const { return m_sql; }
    // Parameters are named without the colon; names are case-insensitive.
    TParam &ParamByName(const std::string &name);
    virtual void Prepare() = 0;
    // Runs a query that gives rows; prepares it first when needed.
    virtual void Open() = 0;
    virtual int RecordCount() = 0;
    // Case-insensitive; a name the result set lacks raises "Invalid field name."
    // followed by CR LF and the name.
    virtual TField FieldByName(const std::string &name) = 0;
    virtual void Next() = 0;
    // Runs a statement that gives no rows; prepares it first when needed.
    virtual void ExecSQL() = 0;
    virtual void UnPrepare() = 0;

    const std::string &LastError() const { return m_lastError; }

    static std::string InvalidFieldName(const std::string &name) { return "Invalid field name.\r\n" + name; }

protected:
    [[noreturn]] void Raise(const std::string &message);
    // The parameter of that name, or null.
    const TParam *FindParam(const std::string &name) const;
    void ForgetParams() { m_params.clear(); }

    std::string m_sql;

private:
    std::map<std::string, TParam> m_params; // by upper-case name
    std::string m_lastError;
};
