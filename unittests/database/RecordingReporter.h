#pragma once

#include "database/DatabaseErrors.h"

#include <QString>
#include <QStringList>

// Records the data layer's error texts for as long as it lives.
class RecordingReporter : public DatabaseErrorReporter
{
public:
    RecordingReporter() { DatabaseErrors::SetReporter(this); }
    ~RecordingReporter() override { DatabaseErrors::SetReporter(nullptr); }
    void ShowError(const QString &text) override { Messages.append(text); }

    QStringList Messages;
};
