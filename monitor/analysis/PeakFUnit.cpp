// PeakFUnit.cpp - the peak search parameter dialog and its parameter file.
#include "PeakFUnit.h"

#include "CalcUnit.h"
#include "DialogFilter.h"
#include "NumericEditGuard.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "TextLines.h"
#include "UiTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

namespace {

// Filter texts for the three file kinds: parameter files (.pfd), energy tables (.eng) and isotope
// tables (.iso).
const QString ParamFilter = QStringLiteral("PFind data(*.pfd)|*.pfd|All(*.*)|*.*");
const QString EngFilter = QStringLiteral("Eng data(*.eng)|*.eng|All(*.*)|*.*");
const QString IsoFilter = QStringLiteral("ISO data(*.iso)|*.iso|All(*.*)|*.*");

} // namespace

TfrmPeakFind::TfrmPeakFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPeakFind"));
    setWindowTitle(UiTextOf(UiText::PeakFindTitle));
    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    v->addLayout(grid);
    // The settings that depend on the one above them are marked.
    static const struct {
        // Entry 0 is never read; entries 1..15 match the grid rows and the fields array below.
        UiText Text;
        bool Dependent;
    } captions[16] = {{UiText::Count, false},
                      {UiText::PeakFindLowCh, false},
                      {UiText::PeakFindHighCh, false},
                      {UiText::PeakFindSensitivity, false},
                      {UiText::PeakFindFwhm, false},
                      {UiText::PeakFindFilter, false},
                      {UiText::PeakFindRecognized, false},
                      {UiText::PeakFindCalibSw, false},
                      {UiText::PeakFindEngFile, true},
                      {UiText::PeakFindEngDiff, true},
                      {UiText::PeakFindCalibType, true},
                      {UiText::PeakFindKnownCh, true},
                      {UiText::PeakFindKnownEnergy, true},
                      {UiText::PeakFindPrintSw, false},
                      {UiText::PeakFindIsoFile, true},
                      {UiText::PeakFindIsoDiff, true}};
    // Every edit and combo box gets the dialog as event filter, which tracks the focused field and
    // handles Enter.
    auto edit = [this](const char *name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        e->installEventFilter(this);
        return e;
    };
    // Whole-number fields accept digits, decimal fields decimals; both trim before checking and
    // move the focus on Enter.
    hal::NumericEditOptions whole;
    whole.Accept = hal::NumericEditOptions::Syntax::Digits;
    whole.EnterMovesFocus = true;
    whole.TrimBeforeCheck = true;
    hal::NumericEditOptions dec = whole;
    dec.Accept = hal::NumericEditOptions::Syntax::Decimal;
    auto numeric = [&](const char *name, int max, const hal::NumericEditOptions &o) {
        QLineEdit *e = edit(name, max);
        e->setMinimumWidth(80);
        hal::NumericEditGuard::Attach(e, o);
        return e;
    };
    Edit1 = numeric("Edit1", 4, whole);
    Edit2 = numeric("Edit2", 4, whole);
    Edit3 = numeric("Edit3", 8, dec);
    Edit4 = numeric("Edit4", 4, whole);
    Edit5 = numeric("Edit5", 2, whole);
    Edit6 = numeric("Edit6", 4, whole);
    auto combo = [this](const char *name, const QStringList &items, const QString &hint) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setToolTip(hint);
        c->installEventFilter(this);
        return c;
    };
    ComboBox1 = combo("ComboBox1", {QStringLiteral("0:No"), QStringLiteral("1:Yes")}, QStringLiteral("0:No"));
    editEngFName = edit("editEngFName", 63);
    editEngFName->setMinimumWidth(260);
    Edit7 = numeric("Edit7", 8, dec);
    ComboBox2 = combo("ComboBox2",
                      {UiTextOf(UiText::PeakFitLinear), UiTextOf(UiText::PeakFitOnePoint)},
                      UiTextOf(UiText::PeakFitHint));
    Edit8 = numeric("Edit8", 8, dec);
    Edit9 = numeric("Edit9", 8, dec);
    ComboBox3 = combo("ComboBox3",
                      {QStringLiteral("0:NONE"), QStringLiteral("1:Print to Printer"), QStringLiteral("2:Copy to Clipboard")},
                      QStringLiteral("0:NONE"));
    editIsoFName = edit("editIsoFName", 63);
    Edit10 = numeric("Edit10", 8, dec);
    // Field i sits in grid row i - 1 beside label i; slot 0 is unused, as in captions.
    QWidget *fields[16] = {nullptr, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, ComboBox1, editEngFName,
                           Edit7, ComboBox2, Edit8, Edit9, ComboBox3, editIsoFName, Edit10};
    for (int i = 1; i <= 15; ++i) {
        const QString caption = UiTextOf(captions[i].Text);
        Labels[std::size_t(i)] =
            new QLabel(captions[i].Dependent ? UiTextOf(UiText::PeakFindBullet) + caption : caption, this);
        Labels[std::size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i));
        grid->addWidget(Labels[std::size_t(i)], i - 1, 0);
        grid->addWidget(fields[i], i - 1, 1);
    }
    grid->setColumnStretch(1, 1);
    auto *h = new QHBoxLayout;
    // The Tag property mirrors the number each button passes on: 0, 1, 2 for Refer, Load and Save,
    // 1 for OK and 0 for Cancel.
    auto button = [this, h](const char *name, const QString &caption, int tag) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", tag);
        h->addWidget(b);
        return b;
    };
    Button1 = button("Button1", UiTextOf(UiText::PeakFindRefer), 0);
    Button2 = button("Button2", UiTextOf(UiText::PeakFindLoad), 1);
    Button3 = button("Button3", UiTextOf(UiText::PeakFindSave), 2);
    h->addStretch(1);
    OKBtn = button("OKBtn", QStringLiteral("OK(&O)"), 1);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("&Cancel"), 0);
    v->addLayout(h);
    // The file buttons must not take the focus from the file edit that Refer fills.
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setFocusPolicy(Qt::NoFocus);
    connect(OKBtn, &QPushButton::clicked, this, [this] { BtnCntrl(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { BtnCntrl(0); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(0); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(1); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button1Click(2); });
}

void TfrmPeakFind::FormShow()
{
    // With ReferTarget 0, Refer opens a parameter file until a file edit takes the focus.
    ReferTarget = 0;
    editEngFName->setToolTip(editEngFName->text());
    editIsoFName->setToolTip(editIsoFName->text());
    // Mode 1 is the automatic calibration form: it hides rows 7, 13, 14 and 15 with their fields,
    // and adjustSize shrinks the window to the rows left.
    const bool search = Mode != 1;
    setWindowTitle(search ? QStringLiteral("Peak Find") : QStringLiteral("Auto Energy Calib"));
    for (int i : {7, 13, 14, 15})
        Labels[std::size_t(i)]->setVisible(search);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, ComboBox3, editIsoFName, Edit10})
        w->setVisible(search);
    adjustSize();
}

void TfrmPeakFind::BtnCntrl(int tag)
{
    Accepted = tag == 1 ? 1 : 0;
    if (Accepted)
        accept();
    else
        reject();
}

void TfrmPeakFind::Button1Click(int tag)
{
    win::Prompter &p = win::CurrentPrompter();
    // Save proposes .pfd; cancelling the dialog does nothing, and a nonzero result from
    // SaveParamFile shows an error.
    if (tag == 2) {
        const QString name =
            hal::AskSaveFileName(QString(), QString(), hal::DialogFilter(ParamFilter), [](const QString &chosen) {
                return hal::DefaultExtension(chosen, QStringLiteral(".pfd"));
            });
        if (!name.isEmpty() && SaveParamFile(name) != 0)
            CalcMessage(win::MsgIcon::Critical, QStringLiteral("Pead Find parameter file save\nThe error occurred!"));
        return;
    }
    // Load always opens a parameter file, whichever field had the focus.
    if (tag == 1)
        ReferTarget = 0;
    // Refer opens the file kind of the last focused field: an energy table for the energy file
    // edit, an isotope table for the isotope file edit, otherwise a parameter file.
    switch (ReferTarget) {
    case 1:
    case 2: {
        const bool eng = ReferTarget == 1;
        const QString name = p.OpenFileName(eng ? QStringLiteral("Read Energy Table File")
                                                : QStringLiteral("Read Isotope Table File"),
                                            QString(), hal::DialogFilter(eng ? EngFilter : IsoFilter));
        if (!name.isEmpty()) {
            QLineEdit *e = eng ? editEngFName : editIsoFName;
            // The chosen path also becomes the tooltip, so a long name can be read in full.
            e->setText(name);
            e->setToolTip(name);
        }
        break;
    }
    default: {
        const QString name =
            p.OpenFileName(QStringLiteral("Read Peak Find Parameter File"), QString(), hal::DialogFilter(ParamFilter));
        // Only a negative result from LoadParamFile counts as an error.
        if (!name.isEmpty() && LoadParamFile(name) < 0)
            CalcMessage(win::MsgIcon::Critical, QStringLiteral("Pead Find parameter file load\n\nThe error occurred!"));
        break;
    }
    }
}

bool TfrmPeakFind::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Every filtered widget that gains focus sets ReferTarget, so focusing a number field or
        // combo box sends Refer back to parameter files.
        ReferTarget = watched == editEngFName ? 1 : watched == editIsoFName ? 2 : 0;
    } else if (event->type() == QEvent::KeyPress && (watched == editEngFName || watched == editIsoFName ||
                                                     qobject_cast<QComboBox *>(watched))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the file edits and combo boxes moves to the next field and is consumed; the
        // numeric edits get this from their guard.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TfrmPeakFind::SaveParamFile(const QString &path)
{
    const QString name = hal::DefaultExtension(path, QStringLiteral(".pfd"));
    double sensitivity = 0;
    // Sensitivity is rewritten with two decimals, e.g. "2.5" is saved as "2.50".
    LeadingNumber(Edit3->text().trimmed(), sensitivity);
    // One line per grid row 1..15 in order; ComboBox2 is stored 1-based, the other combo boxes by
    // their 0-based index, e.g. the second fit type as "2".
    const QStringList lines = {Edit1->text(),
                               Edit2->text(),
                               QString::asprintf("%-4.2f", sensitivity),
                               Edit4->text(),
                               Edit5->text(),
                               Edit6->text(),
                               QString::number(ComboBox1->currentIndex()),
                               editEngFName->text(),
                               Edit7->text(),
                               QString::number(ComboBox2->currentIndex() + 1),
                               Edit8->text(),
                               Edit9->text(),
                               QString::number(ComboBox3->currentIndex()),
                               editIsoFName->text(),
                               Edit10->text()};
    QByteArray data;
    for (const QString &l : lines)
        data += l.toUtf8() + "\r\n";
    // 0 on success, -2 when the file cannot be written.
    return hal::SaveFileReplacing(name, data) ? 0 : -2;
}

int TfrmPeakFind::LoadParamFile(const QString &path)
{
    QStringList lines;
    // -2 when the file cannot be read; otherwise the result is 0, whatever the lines held.
    if (!ReadTextLines(path, lines))
        return -2;
    // Rows 7, 10 and 13 are combo boxes and have no edit here.
    QLineEdit *texts[16] = {nullptr, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, nullptr, editEngFName,
                            Edit7, nullptr, Edit8, Edit9, nullptr, editIsoFName, Edit10};
    // At most 15 lines are used; a shorter file leaves the later fields as they were.
    for (int i = 1; i <= 15 && i <= lines.size(); ++i) {
        // ParamFileField gives each line's value; edits take it unchanged.
        const QString value = ParamFileField(lines[i - 1]);
        if (texts[i]) {
            texts[i]->setText(value);
            continue;
        }
        // The list fields: a value outside the list (or no whole number) leaves the field as it was.
        int number = 0;
        if (!LeadingWholeNumber(value.trimmed(), number))
            continue;
        // ComboBox2's 1-based value becomes an index, e.g. "2" selects index 1; the 64-bit
        // arithmetic keeps the subtraction from overflowing.
        const int64_t index = int64_t(number) - (i == 10 ? 1 : 0);
        // Row 7 is ComboBox1, row 10 ComboBox2, row 13 ComboBox3.
        QComboBox *c = i == 7 ? ComboBox1 : i == 10 ? ComboBox2 : ComboBox3;
        if (index >= 0 && index < c->count())
            c->setCurrentIndex(int(index));
    }
    return 0;
}

} // namespace halmon
