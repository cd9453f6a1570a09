/*
 * Keeps two process-wide settings in function-local statics, a table-folder override and a text
 * lookup, and answers folder, file-path and class-name queries from them. When a setting is empty
 * it falls back to the program's folder or to TextCtrl.
 */
#include "analysis/AnalysisEnvironment.h"

#include "core/TextCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace AnalysisEnvironment {

namespace {

// Empty until SetTableFolder is called; setting an empty text brings back the default folder.
QString &OverrideFolder()
{
    static QString folder;
    return folder;
}

TextLookup &Lookup()
{
    static TextLookup lookup;
    return lookup;
}

} // namespace

QString TableFolder()
{
    const QString &folder = OverrideFolder();
    if (!folder.isEmpty())
        return folder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: still the program's folder, not the current one.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString TableFile(const QString &name)
{
    return QDir(TableFolder()).filePath(name);
}

void SetTableFolder(const QString &folder)
{
    OverrideFolder() = folder;
}

void SetTextLookup(TextLookup lookup)
{
    Lookup() = std::move(lookup);
}

QString ClassName(int32_t classNumber)
{
    const TextLookup &lookup = Lookup();
    // An unset lookup (an empty std::function) reads the language file instead; either way, class
    // 3 asks for the key "_ClassifyNames3".
    if (!lookup)
        return TextCtrl::Instance().GetText(QStringLiteral("Classify"),
                                            QStringLiteral("_ClassifyNames") + QString::number(classNumber));
    return lookup(QStringLiteral("Classify"), QStringLiteral("_ClassifyNames") + QString::number(classNumber));
}

} // namespace AnalysisEnvironment
