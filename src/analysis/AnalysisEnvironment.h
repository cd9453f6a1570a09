#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// What the evaluations take from outside: the folder of the table files and the
// translated class names. Both are process-wide and used on the user-interface thread.
namespace AnalysisEnvironment {

// The folder of the nomogram and class files: the program's folder, never the current
// directory. Tests point it at a fixture folder; an empty text restores the default.
QString TableFolder();
QString TableFile(const QString &name);
void SetTableFolder(const QString &folder);

// Looks up a translated text by context and key; unset, the language file's texts (TextCtrl).
using TextLookup = std::function<QString(const QString &context, const QString &key)>;
void SetTextLookup(TextLookup lookup);

// The name of a fitness class: context "Classify", key "_ClassifyNames" + the number.
QString ClassName(int32_t classNumber);

} // namespace AnalysisEnvironment
