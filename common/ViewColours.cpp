// ViewColours.cpp - the view colours of the spectrum windows' plot and readouts.
#include "ViewColours.h"

#include "SpcCanvas.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace hal {
namespace {

// A name the window lacks gives null and is skipped. The widget's own palette changes in one role
// only, so its other roles keep their colours.
void SetWidgetColour(QWidget *w, QPalette::ColorRole role, QRgb c)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(role, QColor::fromRgb(c));
    w->setPalette(p);
}

} // namespace

void ApplyViewColours(QWidget &window, QRgb bg)
{
    for (const char *name : {"Panel8", "pnlDispChn"})
        SetWidgetColour(window.findChild<QWidget *>(QString::fromLatin1(name)), QPalette::Window, bg);
    SetWidgetColour(window.findChild<QWidget *>(QStringLiteral("ListBox1")), QPalette::Base, bg);
    // White text on a background IsDarkColour calls dark, black otherwise.
    const QRgb text = IsDarkColour(bg) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (const char *name : {"StrtChnLbl", "Label21", "ChnLbl", "Label24", "EgnLbl", "KEV", "Label25", "CntLbl",
                             "EndChnLbl"})
        SetWidgetColour(window.findChild<QLabel *>(QString::fromLatin1(name)), QPalette::WindowText, text);
}

} // namespace hal
