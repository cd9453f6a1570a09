#pragma once

#include <QString>

// Where the control-mode tool takes its translated texts (context "TorvanControls")
// from; tests give their own.
class TorvanCmdTexts
{
public:
    virtual ~TorvanCmdTexts() = default;
    // May throw like TextCtrl::GetText when the context is missing.
    virtual QString GetText(const QString &context, const QString &key) const = 0;

    // The process-wide translation texts (TextCtrl).
    static const TorvanCmdTexts &Translation();
};
