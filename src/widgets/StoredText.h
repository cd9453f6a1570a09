#pragma once

#include <QString>

class QLabel;

// Shows a text that comes from the database or a file (names, group information, protocol
// names) in a label as it stands: never read as markup, so "<b>" in a name is shown, not
// obeyed. Every label showing stored data is set through here.
void SetStoredText(QLabel *label, const QString &text);
