// SharedTexts.cpp - the shared dialogs' own texts and the language handed over.
#include "SharedTexts.h"

#include <array>

namespace hal {
namespace {

constexpr std::array<const char *, std::size_t(SharedText::Count)> English = {
    "Cancel",
    "%1 already exists.",
    "Do you want to replace it?",
    "The link to the instrument was lost. The job was stopped.",
    "Not enough free disk space to write %1 (%2 bytes needed).",
    "The job could not write the spectrum file %1.",
    "The job could not write the picture %1.",
    "the PDF file %1 cannot be written",
    "the printer %1 cannot be opened",
    "%1 could not be read: %2.",
    "It was moved to %1. The program starts with the default settings.",
    "It could not be moved to %1 (%2), so the settings will not be saved over it.",
    "%1 could not be read at start-up and could not be moved to %2 (%3), so the settings were not saved over it.",
    "%1 could not be written: %2.",
    "The file there was left as it was.",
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
