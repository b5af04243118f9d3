// SharedTexts.cpp - the shared dialogs' own texts and the language handed over.
#include "SharedTexts.h"

#include <array>

namespace hal {
namespace {

// The English texts, one per SharedText value in the enum's order, indexed by the enum's number.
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
    "The error occurred!",
    "it cannot be opened (%1)",
    "it holds no settings of this program",
    "it holds %1 of its %2 bytes",
    "%1 holds only %2 of the %3 bytes of a settings file: %4 took their default values.",
    "the settings from %1 on",
    "The file as it is will be kept as %1 before the settings are saved over it.",
    "%1 could not be kept as %2 (%3), so the settings were not saved over it.",
    "Mode %1 is neither 1 (PHA) nor 2 (MCS)",
    "%1 %2 is not a memory size of 512, 1024, 2048, 4096 or 8192 channels",
    "McsKind %1 is none of 0 (MCSS), 1 (MCSR) and 2 (RMCS)",
};

// A function-local static, built on first use, holds the texts handed over; an empty entry means
// that nothing was handed over for that text.
std::array<QString, std::size_t(SharedText::Count)> &Given()
{
    static std::array<QString, std::size_t(SharedText::Count)> texts;
    return texts;
}

} // namespace

QString SharedTextOf(SharedText text)
{
    // An index at or past the table's end, such as SharedText::Count itself, yields an empty text
    // rather than reading outside the array.
    const auto i = std::size_t(text);
    if (i >= English.size())
        return {};
    // An entry that was handed over empty counts as not handed over, so the English text is shown
    // for it.
    return Given()[i].isEmpty() ? QString::fromUtf8(English[i]) : Given()[i];
}

void SetSharedText(SharedText text, const QString &value)
{
    const auto i = std::size_t(text);
    // An out-of-range index is ignored. Storing an empty value brings the English text back
    // through SharedTextOf.
    if (i < Given().size())
        Given()[i] = value;
}

} // namespace hal
