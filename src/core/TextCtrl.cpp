#include "core/TextCtrl.h"

#include <QFile>

namespace {

const QString kRootName = QStringLiteral("TorvanQX9Translation");

} // namespace

TextCtrl::EInvalidFile::EInvalidFile()
    : std::runtime_error("Not a proper KYT xml file!")
{
}

TextCtrl::EContextNotFound::EContextNotFound(const QString &context)
    : std::runtime_error(QStringLiteral("Error: \"%1\" not found!").arg(context).toStdString())
{
}

TextCtrl &TextCtrl::Instance()
{
    static TextCtrl texts;
    return texts;
}

bool TextCtrl::LoadFile(const QString &fileName)
{
    m_loadFailed = false;

    // Callers may still name the folder Windows-style ("Languages\English.xml").
    QString path = fileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadFailed = true;
        return false;
    }
    // The encoding test looks at the first line only: at most 1023 bytes, up to the
    // first line feed; the text stops at a zero byte as a C string would.
    QByteArray firstLine = file.readLine(1024);
    const qsizetype zero = firstLine.indexOf('\0');
    if (zero >= 0)
        firstLine.truncate(zero);
    const bool utf8 = QString::fromUtf8(firstLine).contains(QLatin1String("UTF-8"));

    file.seek(0);
    const QByteArray bytes = file.readAll();
    file.close();

    // The whole file is decoded at once, so no character is cut at a read boundary.
    m_text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    if (!m_text.contains(kRootName))
        throw EInvalidFile();
    return true;
}

QString TextCtrl::GetText(const QString &context, const QString &key) const
{
    if (m_loadFailed)
        return QString();

    const qsizetype underscore = context.indexOf(QLatin1Char('_'));
    const QString name = underscore >= 0 ? context.left(underscore) : context;

    const qsizetype from = m_text.indexOf(QLatin1Char('"') + name + QLatin1Char('"'));
    if (from < 0)
        throw EContextNotFound(context);

    // The block runs from the quoted name up to the next "</Control>".
    const qsizetype end = m_text.indexOf(QLatin1String("</Control>"), from);
    if (end < 0)
        return QString();
    const QStringView block = QStringView(m_text).mid(from, end - from + 1);

    const QString open = QLatin1Char('<') + key + QLatin1Char('>');
    const QString close = QLatin1String("</") + key + QLatin1Char('>');
    const qsizetype p1 = block.indexOf(open);
    const qsizetype p2 = block.indexOf(close);
    if (p1 < 0 || p2 < 0)
        return QString();
    const qsizetype start = p1 + open.size();
    if (p2 < start)
        return QString();
    return block.mid(start, p2 - start).toString();
}
