// The person's previous result of a kind, as the analysis screen shows it.
#include "datamanager/CKytBDataManager.h"

#include "analysis/AstrandAnalyze.h"
#include "analysis/PWCAnalyze.h"
#include "analysis/WhoAnalyze.h"
#include "analysis/YmcaAnalyze.h"
#include "core/AnsiText.h"

#include <QLocale>

#include <cmath>

namespace {

// Two decimals with the locale's separator and no grouping, of the value first
// cut to seven significant digits, as the older programs print results.
QString FixedTwoDecimals(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (std::isfinite(value))
        value = QString::number(value, 'g', 7).toDouble();
    return locale.toString(value, 'f', 2);
}

// The second-newest test: the element before the last of the person's list.
template <typename Analyze, typename T, typename Load, typename Value>
QString PreviousText(const std::vector<T> &tests, CKytPerson *person, Load &&load, Value &&value)
{
    if (tests.size() < 2)
        return QString();
    T copy = tests[tests.size() - 2];
    copy.SetPerson(person);
    load(copy); // without its samples the evaluation still gives its values
    const Analyze analysis(&copy);
    return FixedTwoDecimals(value(analysis)) + QStringLiteral(" - ") + AnsiText::ToQString(analysis.GetClassText());
}

} // namespace

QString CKytBDataManager::GetPreviousResultText(CKytPerson *person, int testKind)
{
    auto perKg = [](const auto &analysis) { return analysis.GetVO2MaxPerKg(); };
    switch (testKind) {
    case 0:
        return PreviousText<AstrandAnalyze>(GetAstrandTests(person), person,
                                            [&](CKytAstrand &t) { LoadAstrandTestData(t); }, perKg);
    case 1:
        return PreviousText<YmcaAnalyze>(GetYMCATests(person), person, [&](CKytYMCA &t) { LoadYMCATestData(t); },
                                         perKg);
    case 2:
        return PreviousText<WhoAnalyze>(GetWHOTests(person), person, [&](CKytWHO &t) { LoadWHOTestData(t); }, perKg);
    case 4:
        return PreviousText<PWCAnalyze>(GetPWCTests(person), person, [&](CKytPWC &t) { LoadPWCTestData(t); },
                                        [](const PWCAnalyze &analysis) { return double(analysis.GetPWCWattPerKg()); });
    default:
        return QString(); // custom, manual and unknown kinds have no result to compare
    }
}
