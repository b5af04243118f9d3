// SharedTexts.cpp - the shared dialogs' own texts and the language handed over.
#include "SharedTexts.h"

namespace hal {
namespace {

std::array<QString, std::size_t(SharedText::Count)> &Given()
{
    static std::array<QString, std::size_t(SharedText::Count)> texts;
    return texts;
}

} // namespace

QString SharedTextOf(SharedText text)
{
    const auto i = std::size_t(text);
    if (i >= SharedTextEnglish.size())
        return {};
    return Given()[i].isEmpty() ? QString::fromUtf8(SharedTextEnglish[i]) : Given()[i];
}

void SetSharedText(SharedText text, const QString &value)
{
    const auto i = std::size_t(text);
    if (i < Given().size())
        Given()[i] = value;
}

} // namespace hal
