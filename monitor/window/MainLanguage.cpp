// MainLanguage.cpp - the main window: captions, hints and messages from the language file.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "Forms.h"
#include "JobconUnit.h"
#include "NatChUnit.h"
#include "SetDirUnit.h"
#include "ShippedFiles.h"
#include "TrendUnit.h"
#include "UiTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QTranslator>
#include <QWidget>

namespace halmon {

// ---- language ------------------------------------------------------------------------------

void TMainForm::SetCaption(const char *name, const QString &text)
{
    if (!name)
        return;
    QObject *o = findChild<QObject *>(QString::fromLatin1(name));
    if (auto *a = qobject_cast<QAction *>(o))
        a->setText(text);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
}

void TMainForm::SetHint(const char *name, const QString &text)
{
    if (!name)
        return;
    QObject *o = findChild<QObject *>(QString::fromLatin1(name));
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setStatusTip(text);
        a->setToolTip(text.isEmpty() ? a->text() : text);
    } else if (auto *m = qobject_cast<QMenu *>(o)) {
        m->menuAction()->setStatusTip(text);
    } else if (auto *w = qobject_cast<QWidget *>(o)) {
        w->setStatusTip(text);
        w->setToolTip(PlainToolTip(text));
    }
}

// Alt and a menu title's letter opens that menu, as on the desktop the design comes from: a button
// of the window whose caption has the same letter keeps its caption but leaves the key to the menu.
// Setting a button's text gives it its letter again, so this runs after every caption change.
void TMainForm::YieldMnemonicsToMenus()
{
    QSet<QKeySequence> titles;
    for (QAction *a : menuBar()->actions())
        if (const QKeySequence k = QKeySequence::mnemonic(a->text()); !k.isEmpty())
            titles.insert(k);
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (b->window() != this)
            continue;
        const QKeySequence own = QKeySequence::mnemonic(b->text());
        b->setShortcut(titles.contains(own) ? QKeySequence() : own);
    }
}

void TMainForm::LoadLanguageFile()
{
    const QString startDir = ComData ? ComData->StartDir : QDir::currentPath();
    const LanguageFileResult r = halmon::LoadLanguageFile(hal::ShippedFileDirs(startDir));
    for (int i = 0; i < LanguageTargetCount; ++i) {
        const auto &line = r.Controls[std::size_t(i)];
        if (!line)
            continue;
        const ControlLineTarget &t = ControlLineTargets[std::size_t(i)];
        for (const char *name : t.CaptionTargets)
            SetCaption(name, line->Caption);
        for (const char *name : t.HintTargets)
            SetHint(name, line->Hint);
    }
    if (r.ImageWriteTexts) {
        SetCaption(ImageWriteObjectName, QString::fromLatin1(ImageWriteCaption));
        SetHint(ImageWriteObjectName, QString::fromLatin1(ImageWriteHint));
    }
    // The texts the design fixed in one language, where the file gives them in its own.
    SetUiTexts(r.ExtraTexts);
    // Qt's standard buttons follow: the translation of the language named, or none (English).
    QtTexts.reset(); // a translator leaves the application as it goes
    const QString qtLanguage = UiTextOf(UiText::QtTranslation).trimmed();
    if (!qtLanguage.isEmpty() && qtLanguage != QLatin1String("en")) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_") + qtLanguage,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            QtTexts = std::move(translator);
    }
    const struct {
        UiText Text;
        const char *Name;
    } fixed[] = {{UiText::ChLabel, "Label21"},          {UiText::CountLabel, "Label24"},
                 {UiText::EnergyLabel, "Label25"},      {UiText::AsciiFileRead, "ASCIIFileRead"},
                 {UiText::AsciiFileWrite, "FileWriteASCI1"}, {UiText::ImageWrite, ImageWriteObjectName},
                 {UiText::DispRoiMcs, "DispROIMCS"},    {UiText::ViewSpectrum, "WriteViewSpectrum1"},
                 {UiText::NormalStart, "NormalStart1"}, {UiText::MemNoClear, "MEMnoclear1"},
                 {UiText::RtLtNoClear, "RTLTnoclear1"}, {UiText::AllNoClear, "MEMRTLTnoclear1"},
                 {UiText::MemNoClearPopup, "MEMnoclear"}, {UiText::RtLtNoClearPopup, "RTLTnoclear"},
                 {UiText::AllNoClearPopup, "MEMRTLTnoclear"}};
    for (const auto &f : fixed)
        if (HasUiText(f.Text))
            SetCaption(f.Name, UiTextOf(f.Text));
    // The windows made before the language file was read take its texts now.
    if (JobconForm)
        JobconForm->ApplyUiTexts();
    if (frmEcalM)
        frmEcalM->ApplyUiTexts();
    if (frmEcalS)
        frmEcalS->ApplyUiTexts();
    if (frmTrend)
        frmTrend->ApplyUiTexts();
    if (frmSetDir)
        frmSetDir->ApplyUiTexts();
    if (FrmNaturalCh)
        FrmNaturalCh->setWindowTitle(UiTextOf(UiText::NaturalChTitle));
    ShowLinkState();
    YieldMnemonicsToMenus();
    Messages = r.Messages;
    if ((!r.NoticeCaption.isEmpty() || !r.NoticeText.isEmpty()) && ComData)
        ComData->NotifyMessage(r.NoticeCaption, r.NoticeText, 'W');
}

} // namespace halmon
