// LabelFit.h - finds text that does not fit its widget, for tests of every window at its default
// size: labels, push buttons, check boxes, radio buttons and group box titles whose text is wider
// than the widget shows it, group boxes squashed below their layout's minimum, table cells, rows
// and column titles cut by their grid, and tool bars too short for their items. Each finding is
// one readable line naming the widget, so a failing test says where to look. Only widgets that
// are shown are checked.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFrame>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>

#include <algorithm>

namespace labelfit {

// The text as drawn: the mnemonic '&' is not shown ("&&" shows one '&').
inline QString ShownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width of the widest line of a text in a widget's font.
inline int TextWidth(const QWidget *w, const QString &text)
{
    const QFontMetrics fm(w->font());
    int width = 0;
    for (const QString &line : ShownText(text).split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

inline QString Name(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

inline void Report(QStringList &out, const QWidget *w, const QString &text, int need, int have)
{
    out << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(Name(w), text).arg(need).arg(have);
}

// The width a button needs to show its text (and its check indicator) whole.
inline int ButtonNeed(const QAbstractButton *b)
{
    const QStyle *style = b->style();
    const int text = TextWidth(b, b->text());
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox *>(b))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b) + text + icon;
    if (qobject_cast<const QRadioButton *>(b))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b) + text + icon;
    // A push button draws its label in the style's contents rectangle: the text must fit there.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    if (const auto *p = qobject_cast<const QPushButton *>(b))
        option.features = p->isDefault() || p->autoDefault() ? QStyleOptionButton::AutoDefaultButton
                                                             : QStyleOptionButton::None;
    const int frame = b->width() - style->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
    return text + icon + frame;
}

// Cells whose text is wider than their column, and rows the grid cuts off (a grid with a scroll
// bar shows the rest by scrolling).
inline void CheckTable(QStringList &out, const QTableWidget *t)
{
    const bool scrollsDown = t->verticalScrollBar()->isVisibleTo(t) && t->verticalScrollBar()->maximum() > 0;
    const bool scrollsRight = t->horizontalScrollBar()->isVisibleTo(t) && t->horizontalScrollBar()->maximum() > 0;
    const QFontMetrics fm(t->font());
    // The item delegate's text margin on each side.
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    // Column titles narrower than their header needs.
    const QHeaderView *header = t->horizontalHeader();
    for (int c = 0; c < t->columnCount() && header->isVisibleTo(t); ++c) {
        const QTableWidgetItem *title = t->horizontalHeaderItem(c);
        if (!title || title->text().trimmed().isEmpty() || header->isSectionHidden(c))
            continue;
        const int need = header->sectionSizeHint(c);
        const int shown = header->viewport()->width() - header->sectionViewportPosition(c);
        const int have = std::min(header->sectionSize(c), shown);
        if (need > have && !(scrollsRight && header->sectionSize(c) >= need))
            out << QStringLiteral("%1 column title %2 \"%3\": needs %4 px, has %5")
                       .arg(Name(t))
                       .arg(c)
                       .arg(title->text().trimmed())
                       .arg(need)
                       .arg(have);
    }
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->isRowHidden(r))
            continue;
        const int bottom = t->rowViewportPosition(r) + t->rowHeight(r);
        if (bottom > t->viewport()->height() && !scrollsDown)
            out << QStringLiteral("%1 row %2: ends at %3 px, the grid shows %4")
                       .arg(Name(t))
                       .arg(r)
                       .arg(bottom)
                       .arg(t->viewport()->height());
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem *item = t->item(r, c);
            if (!item || item->text().isEmpty() || t->isColumnHidden(c))
                continue;
            const int need = fm.horizontalAdvance(item->text()) + 2 * margin;
            const int right = t->columnViewportPosition(c) + t->columnWidth(c);
            if (need > t->columnWidth(c) || (right > t->viewport()->width() && !scrollsRight))
                out << QStringLiteral("%1 cell %2,%3 \"%4\": needs %5 px, has %6")
                           .arg(Name(t))
                           .arg(r)
                           .arg(c)
                           .arg(item->text())
                           .arg(need)
                           .arg(std::min(t->columnWidth(c), t->viewport()->width() - t->columnViewportPosition(c)));
        }
    }
}

// Every text of `root` and its shown descendants that its widget cuts; empty when all fit.
inline QStringList TextsThatDoNotFit(QWidget *root)
{
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
                continue;
            QString text = l->text();
            if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            const int need = l->buddy() ? TextWidth(l, text) : QFontMetrics(l->font()).horizontalAdvance(text);
            const int have = l->contentsRect().width() - 2 * l->margin() - std::max(l->indent(), 0);
            if (need > have)
                Report(out, l, text, need, have);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            const int need = ButtonNeed(b);
            if (need > b->width())
                Report(out, b, b->text(), need, b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty()) {
                QStyleOptionGroupBox option;
                option.initFrom(g);
                option.text = g->title();
                option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                option.lineWidth = 1;
                option.textAlignment = g->alignment();
                const QRect label =
                    g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
                const int need = label.left() + TextWidth(g, g->title());
                if (need > g->width())
                    Report(out, g, g->title(), need, g->width());
            }
            if (g->layout()) {
                const QSize min = g->layout()->minimumSize();
                if (g->height() < min.height() || g->width() < min.width())
                    out << QStringLiteral("%1: squashed to %2 x %3, its contents need %4 x %5")
                               .arg(Name(g))
                               .arg(g->width())
                               .arg(g->height())
                               .arg(min.width())
                               .arg(min.height());
            }
        } else if (auto *t = qobject_cast<QTableWidget *>(w)) {
            CheckTable(out, t);
        } else if (auto *bar = qobject_cast<QToolBar *>(w)) {
            // A tool bar too short for its items folds the rest behind its extension button.
            const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            if (more && more->isVisibleTo(root))
                out << QStringLiteral("%1: too short for its items (%2 px)").arg(Name(bar)).arg(bar->width());
        }
    }
    return out;
}

// Frames (group boxes, bevels, panels) of `root` that their parent cuts: placed partly outside the
// parent's rectangle, or squashed below what their layout needs. Empty when all are whole.
inline QStringList FramesThatDoNotFit(QWidget *root)
{
    QStringList out;
    for (QFrame *f : root->findChildren<QFrame *>()) {
        const bool frame = qobject_cast<QGroupBox *>(f) || (f->frameShape() != QFrame::NoFrame && f->layout());
        QWidget *parent = f->parentWidget();
        if (!frame || !parent || !f->isVisibleTo(root) || f->isWindow())
            continue;
        if (qobject_cast<QAbstractScrollArea *>(f) || qobject_cast<QLabel *>(f))
            continue;
        const QRect r = f->geometry();
        if (r.left() < 0 || r.top() < 0 || r.right() >= parent->width() || r.bottom() >= parent->height())
            out << QStringLiteral("%1: at %2,%3 size %4 x %5, cut by its parent of %6 x %7")
                       .arg(Name(f))
                       .arg(r.left())
                       .arg(r.top())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(parent->width())
                       .arg(parent->height());
        if (f->layout()) {
            const QSize min = f->layout()->minimumSize();
            if (f->height() < min.height() || f->width() < min.width())
                out << QStringLiteral("%1: squashed to %2 x %3, its contents need %4 x %5")
                           .arg(Name(f))
                           .arg(f->width())
                           .arg(f->height())
                           .arg(min.width())
                           .arg(min.height());
        }
    }
    return out;
}

// Frames of `root` whose border a desktop scaled by `ratio` (1.5 for 144 dpi) does not draw whole:
// rendered alone at that ratio, one of the four edges leaves its outermost device pixels in the
// background colour (a line at half a pixel outside the frame falls outside it and is lost).
// What a font scaled at one pixel per pixel shows whole may still lose its top and left line on
// such a screen. Empty when every border is drawn.
inline QStringList FramesDrawnCut(QWidget *root, qreal ratio = 1.5)
{
    QStringList out;
    for (QFrame *f : root->findChildren<QFrame *>()) {
        if (!f->isVisibleTo(root) || f->isWindow() || f->frameShape() == QFrame::NoFrame || f->frameWidth() == 0)
            continue;
        if (qobject_cast<QAbstractScrollArea *>(f) || qobject_cast<QLabel *>(f) || f->width() < 8 || f->height() < 8)
            continue;
        // Whole device pixels only: a fraction of a pixel past the frame is no pixel it can paint.
        QImage image(int(f->width() * ratio), int(f->height() * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        const QColor background = f->palette().color(f->backgroundRole());
        image.fill(background);
        f->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const int w = image.width(), h = image.height();
        // Whether any pixel of the middle half of a device row (or column) differs from the
        // background.
        const auto rowDrawn = [&](int y) {
            for (int x = w / 4; x < 3 * w / 4; ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
            return false;
        };
        const auto columnDrawn = [&](int x) {
            for (int y = h / 4; y < 3 * h / 4; ++y)
                if (image.pixelColor(x, y) != background)
                    return true;
            return false;
        };
        QStringList lost;
        if (!rowDrawn(0))
            lost << QStringLiteral("top");
        if (!columnDrawn(0))
            lost << QStringLiteral("left");
        if (!rowDrawn(h - 1))
            lost << QStringLiteral("bottom");
        if (!columnDrawn(w - 1))
            lost << QStringLiteral("right");
        if (!lost.isEmpty())
            out << QStringLiteral("%1 (%2 x %3): its %4 edge not drawn at %5 x scale")
                       .arg(Name(f))
                       .arg(f->width())
                       .arg(f->height())
                       .arg(lost.join(QStringLiteral(", ")))
                       .arg(ratio);
    }
    return out;
}

// Texts of `root` that lie partly outside their parent's rectangle, where the parent cuts them,
// or on the texts of their shown sibling labels and buttons, where the two overprint each other
// (a layout given less room than its minimum places its widgets so). Empty when none do.
inline QStringList TextsThatOverlap(QWidget *root)
{
    QStringList out;
    auto texts = [root](QWidget *parent) {
        QList<QWidget *> shown;
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const auto *l = qobject_cast<QLabel *>(w);
            const auto *b = qobject_cast<QAbstractButton *>(w);
            if (w->isVisibleTo(root) && !w->isWindow() && ((l && !l->text().isEmpty()) || (b && !b->text().isEmpty())))
                shown << w;
        }
        return shown;
    };
    QList<QWidget *> parents = root->findChildren<QWidget *>();
    parents.prepend(root);
    for (QWidget *parent : parents) {
        if (!parent->isVisibleTo(root) && parent != root)
            continue;
        const QList<QWidget *> shown = texts(parent);
        for (int i = 0; i < shown.size(); ++i) {
            const QRect r = shown[i]->geometry();
            if (!parent->rect().contains(r))
                out << QStringLiteral("%1: at %2,%3 size %4 x %5, cut by %6 of %7 x %8")
                           .arg(Name(shown[i]))
                           .arg(r.left())
                           .arg(r.top())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(Name(parent))
                           .arg(parent->width())
                           .arg(parent->height());
            for (int j = i + 1; j < shown.size(); ++j)
                if (r.intersects(shown[j]->geometry()))
                    out << QStringLiteral("%1 and %2 overprint each other").arg(Name(shown[i]), Name(shown[j]));
        }
    }
    return out;
}

// Push buttons whose text has less than the style's margin on each side: the text is shown but
// touches the button's frame (the style's least button width can leave it so).
inline QStringList ButtonsWithoutMargins(QWidget *root)
{
    QStringList out;
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(root) || b->text().isEmpty())
            continue;
        const QStyle *style = b->style();
        const int need = TextWidth(b, b->text()) + 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                                                       style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
        if (need > b->width())
            Report(out, b, b->text(), need, b->width());
    }
    return out;
}

// A window larger than the screen, or whose layout needs more than the screen, at its shown size.
inline QStringList WindowThatDoesNotFit(QWidget *window, QSize screen)
{
    QStringList out;
    const QSize shown = window->frameGeometry().size().expandedTo(window->size());
    const QSize need = window->minimumSizeHint();
    if (shown.width() > screen.width() || shown.height() > screen.height())
        out << QStringLiteral("%1: %2 x %3 exceeds the %4 x %5 screen")
                   .arg(Name(window))
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(screen.width())
                   .arg(screen.height());
    if (need.width() > screen.width() || need.height() > screen.height())
        out << QStringLiteral("%1: needs %2 x %3, more than the %4 x %5 screen")
                   .arg(Name(window))
                   .arg(need.width())
                   .arg(need.height())
                   .arg(screen.width())
                   .arg(screen.height());
    return out;
}

} // namespace labelfit
