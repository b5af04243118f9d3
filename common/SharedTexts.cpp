// SharedTexts.cpp - the shared dialogs' own texts and the language handed over.
#include "SharedTexts.h"

#include <array>

namespace hal {
namespace {

constexpr std::array<const char *, std::size_t(SharedText::Count)> English = {
    "Cancel",
    "%1 already exists.",
    "Do you want to replace it?",
};

std::array<QString, std::size_t(SharedText::Count)> &Given()
{
    static std::array<QString, std::size_t(SharedText::Count)> texts;
    return texts;
}

} // namespace

QString SharedTextOf(SharedText text)
{
    const auto i = std::size_t(text);
    if (i >= English.size())
        return {};
    return Given()[i].isEmpty() ? QString::fromUtf8(English[i]) : Given()[i];
}

void SetSharedText(SharedText text, const QString &value)
{
    const auto i = std::size_t(text);
    if (i < Given().size())
        Given()[i] = value;
}

} // namespace hal
