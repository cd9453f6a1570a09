/*
 * Supplies the process-wide texts by forwarding every lookup to TextCtrl's instance; the object is
 * a function-local static built on first use.
 */
#include "ergometer/TorvanCmdTexts.h"

#include "core/TextCtrl.h"

namespace {

class TranslationTexts final : public TorvanCmdTexts
{
public:
    QString GetText(const QString &context, const QString &key) const override
    {
        return TextCtrl::Instance().GetText(context, key);
    }
};

} // namespace

const TorvanCmdTexts &TorvanCmdTexts::Translation()
{
    static const TranslationTexts texts;
    return texts;
}
