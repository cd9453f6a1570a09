#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

// printf-like formatting of texts that come from language files. The format is
// data, not code: arguments are taken in order and each is shown in the form its
// conversion asks for when it can be, as text otherwise; a conversion without an
// argument, an unknown one and "%n" are copied as they stand. Nothing a
// translator writes can crash the program or read memory it should not.
namespace SafeFormat {

class Arg
{
public:
    Arg(int v) : m_value(int64_t(v)) {}
    Arg(long v) : m_value(int64_t(v)) {}
    Arg(long long v) : m_value(int64_t(v)) {}
    Arg(unsigned v) : m_value(int64_t(v)) {}
    Arg(double v) : m_value(v) {}
    Arg(const QString &v) : m_value(v) {}
    Arg(const char *utf8) : m_value(QString::fromUtf8(utf8 ? utf8 : "")) {}
    // 8-bit text: UTF-8, or Windows-1252 when it is not valid UTF-8.
    Arg(const std::string &bytes);

    const std::variant<int64_t, double, QString> &Value() const { return m_value; }

private:
    std::variant<int64_t, double, QString> m_value;
};

QString Format(const QString &format, const std::vector<Arg> &args);
inline QString Format(const QString &format, std::initializer_list<Arg> args)
{
    return Format(format, std::vector<Arg>(args));
}

} // namespace SafeFormat
