// MainWidgets.h - small widget helpers shared by the files of the main window.
#pragma once

#include <QPalette>
#include <QString>
#include <QWidget>

namespace halmon {

inline void SetWidgetColour(QWidget *w, QPalette::ColorRole role, QRgb c)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, QColor::fromRgb(c));
    w->setPalette(p);
}

// A tool tip shows its text literally, whatever it contains.
inline QString PlainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}


} // namespace halmon
