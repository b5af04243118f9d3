// UiTexts.cpp - the texts once fixed in one language, from the language file or the design.
#include "UiTexts.h"

#include <array>

namespace halmon {
namespace {

constexpr std::array<const char *, std::size_t(UiText::Count)> Fallbacks = {
    "Ch:",
    "Count:",
    "Energy:",
    "&ASCII File Read...",
    "&ASCII File Write...",
    "Image Write",
    "&Disp ROIMCS...",
    "データ保存",
    "現在までの測定データを保存しますか ?",
    "1:1次Fit serch2次曲線近似",
    "2:1点入力2次Fit serch2次曲線近似",
    "1:1次Fit serch, 2:2次曲線近似",
};

std::vector<QString> &Loaded()
{
    static std::vector<QString> texts;
    return texts;
}

} // namespace

const char *UiTextFallback(UiText text)
{
    const auto i = std::size_t(text);
    return i < Fallbacks.size() ? Fallbacks[i] : "";
}

bool HasUiText(UiText text)
{
    const auto i = std::size_t(text);
    return i < Loaded().size() && !Loaded()[i].isEmpty();
}

QString UiTextOf(UiText text)
{
    return HasUiText(text) ? Loaded()[std::size_t(text)] : QString::fromUtf8(UiTextFallback(text));
}

void SetUiTexts(const std::vector<LanguageLine> &lines)
{
    std::vector<QString> &texts = Loaded();
    texts.clear();
    for (const LanguageLine &l : lines)
        texts.push_back(l.Caption);
}

} // namespace halmon
