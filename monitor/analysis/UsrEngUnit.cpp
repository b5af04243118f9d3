// UsrEngUnit.cpp - the user energy table dialog and TCalcModule::EditUserEngTable.
#include "UsrEngUnit.h"

#include "CalcUnit.h"
#include "DialogFilter.h"
#include "NumericEditGuard.h"
#include "Prompter.h"
#include "TextLines.h"
#include "UiTexts.h"
#include "mensura.h"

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
// The pattern pairs are separated by '|' and converted by hal::DialogFilter for the file dialogs
// below.
const QString EngFilter = QStringLiteral("Eng data(*.eng)|*.eng|All(*.*)|*.*");
}

// The custom title hint without system-button hints leaves no close button, so the dialog closes
// through OK, Cancel or Escape. The initial "*.eng" path starts with '*', which makes OK ask for a
// file name to save.
TUserEngForm::TUserEngForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserEngForm"));
    setWindowTitle(UiTextOf(UiText::UsrEngTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(UiTextOf(UiText::UsrEngFileLabel), this));
    PathEdit = new QLineEdit(QStringLiteral("*.eng"), this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setMaxLength(63);
    PathEdit->setToolTip(UiTextOf(UiText::UsrEngFileHint));
    PathEdit->setMinimumWidth(300);
    PathEdit->installEventFilter(this);
    v->addWidget(PathEdit);
    auto *info = new QGridLayout;
    info->addWidget(new QLabel(UiTextOf(UiText::UsrEngCheckDate), this), 0, 0);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    info->addWidget(Label3, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Eng=A*ch^2+B*ch+C  :"), this), 1, 0);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    info->addWidget(Label5, 1, 1);
    info->setColumnStretch(1, 1);
    v->addLayout(info);
    auto *grid = new QGridLayout;
    hal::NumericEditOptions o;
    o.Accept = hal::NumericEditOptions::Syntax::SignedDecimal;
    o.EnterMovesFocus = true;
    // The 20 energy fields sit in two columns of ten: i = 13 goes to row 3 in grid columns 2-3 and
    // is labelled 14.
    for (int i = 0; i < 20; ++i) {
        auto *label = new QLabel(UiTextOf(UiText::UsrEngStd).arg(i + 1, 2), this);
        auto *e = new QLineEdit(QStringLiteral("0.0"), this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setMaxLength(9);
        e->setMinimumWidth(80);
        hal::NumericEditGuard::Attach(e, o);
        Edits[std::size_t(i)] = e;
        const int col = i < 10 ? 0 : 2;
        grid->addWidget(label, i % 10, col);
        grid->addWidget(e, i % 10, col + 1);
    }
    v->addLayout(grid);
    auto *h = new QHBoxLayout;
    Button3 = new QPushButton(UiTextOf(UiText::UsrEngRefer), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(UiTextOf(UiText::UsrEngReferHint));
    h->addWidget(Button3);
    h->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(UiTextOf(UiText::UsrEngOkHint));
    Button2 = new QPushButton(UiTextOf(UiText::CancelButton), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    h->addWidget(Button1);
    h->addWidget(Button2);
    v->addLayout(h);
    connect(Button1, &QPushButton::clicked, this, &TUserEngForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUserEngForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TUserEngForm::Button3Click);
}

bool TUserEngForm::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in the path field moves focus to the next field and is consumed, so it does
    // not reach the dialog's default-button handling.
    if (watched == PathEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Result and Accepted are set first because FormCloseQuery checks Accepted. When it refuses, the
// dialog stays open with Accepted 1 and Result -1.
void TUserEngForm::Button1Click()
{
    Result = 1;
    Accepted = 1;
    if (FormCloseQuery())
        accept();
}

void TUserEngForm::Button2Click()
{
    Result = 0;
    Accepted = 0;
    reject();
}

// A chosen name replaces the path text and tooltip; cancelling the chooser leaves both as they
// were.
void TUserEngForm::Button3Click()
{
    QString path;
    if (ChooseEngFile(0, path)) {
        PathEdit->setText(path);
        PathEdit->setToolTip(path);
    }
}

// Both flags open an existing-file chooser and differ only in the title. The function returns 1
// with `path` set, or 0 with `path` untouched when no name is chosen.
int TUserEngForm::ChooseEngFile(int readFlag, QString &path)
{
    const QString title = readFlag == 1 ? UiTextOf(UiText::UsrEngReadTitle) : UiTextOf(UiText::UsrEngWriteTitle);
    const QString name = win::CurrentPrompter().OpenFileName(title, QString(), hal::DialogFilter(EngFilter));
    if (name.isEmpty())
        return 0;
    path = name;
    return 1;
}

// Called only from OK, with Accepted at 1. A refusal sets Result to -1 and keeps the dialog open.
bool TUserEngForm::FormCloseQuery()
{
    if (Accepted != 1)
        return true;
    // An energy table holds no negative energy (the library would refuse to store it): the
    // dialog stays open on the row to mend.
    std::array<float, 20> table{};
    // Rows are checked in order and the first negative one stops the check. Text that does not
    // start with a number leaves v at 0 and passes as 0.0.
    for (std::size_t i = 0; i < Edits.size(); ++i) {
        double v = 0;
        LeadingNumber(Edits[i]->text(), v);
        table[i] = float(v);
        if (table[i] < 0.0f) {
            CalcMessage(win::MsgIcon::Warning,
                        UiTextOf(UiText::UsrEngHeading) + QStringLiteral("\n\n") +
                            UiTextOf(UiText::UsrEngNegative).arg(int(i) + 1, 2));
            Edits[i]->setFocus();
            Edits[i]->selectAll();
            Result = -1;
            return false;
        }
    }
    FilePath = PathEdit->text();
    // Only the file name part is checked, so "data.v2/lab1" becomes "data.v2/lab1.eng", while
    // "lab1.eng" and "*.eng" are unchanged.
    if (!QFileInfo(FilePath).fileName().contains(QLatin1Char('.')))
        FilePath += QStringLiteral(".eng");
    // A path starting with '*' is a pattern rather than a name, so the user must choose a save
    // name; cancelling keeps the dialog open.
    if (FilePath.startsWith(QLatin1Char('*'))) {
        const QString name = win::CurrentPrompter().SaveFileName(UiTextOf(UiText::UsrEngWriteTitle), QString(),
                                                                 hal::DialogFilter(EngFilter));
        if (name.isEmpty()) {
            Result = -1;
            return false;
        }
        FilePath = name;
    } else if (QFileInfo::exists(FilePath) &&
               CalcMessage(win::MsgIcon::Question, QStringLiteral("File Save\n\nThe same file exists.Do you overwrite?"),
                           win::BtnYes | win::BtnNo) != win::BtnYes) {
        Result = -1;
        return false;
    }
    // Table is replaced only after every check passed, so a refused OK leaves the table as it was
    // loaded.
    Table = table;
    Result = 1;
    return true;
}

int TCalcModule::EditUserEngTable()
{
    TUserEngForm form;
    // The check date stays zeroed for a new table; loading from a file shows the header's start
    // time instead.
    form.Label3->setText(QStringLiteral("0000/00/00 00:00:00"));
    form.Coefficients = {Header.EnergyA, Header.EnergyB, Header.EnergyC};
    form.Label5->setText(QString::asprintf("A=%6.4e B=%6.4e C=%6.4e", double(Header.EnergyA), double(Header.EnergyB),
                                           double(Header.EnergyC)));
    form.Table = DefaultEngTable;
    // Yes starts from DefaultEngTable and No loads a file. Cancel, or any other answer, returns 1
    // with Accepted 0.
    const unsigned answer = CalcMessage(win::MsgIcon::Question, QStringLiteral("  ** Edit User EngTbl **\n\nNew Create ?"),
                                        win::BtnYes | win::BtnNo | win::BtnCancel);
    if (answer == win::BtnNo) {
        form.Label3->setText(QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", Header.StartYear, Header.StartMonth,
                                               Header.StartDay, Header.StartHour, Header.StartMinute,
                                               Header.StartSecond));
        QString path;
        // When the file chooser is cancelled, editing continues with the default table.
        if (form.ChooseEngFile(1, path)) {
            form.PathEdit->setText(path);
            const QByteArray native = path.toUtf8();
            const int r = FileEngRead(native.constData(), form.Table.data(), int32_t(form.Table.size()));
            // The two known codes get their own text; any other nonzero code shows the path. The
            // function returns the library's code without opening the dialog.
            if (r != 0) {
                const QString why = r == MENSURA_ENG_CANNOT_OPEN   ? QStringLiteral("Can't open file !!")
                                    : r == MENSURA_ENG_CANNOT_READ ? QStringLiteral("Can't read data !!")
                                                                   : path;
                CalcMessage(win::MsgIcon::Warning, QStringLiteral("Energy table File load\n") + why);
                Accepted = 0;
                return r;
            }
        }
    } else if (answer != win::BtnYes) {
        Accepted = 0;
        return 1;
    }
    for (std::size_t i = 0; i < form.Edits.size(); ++i)
        form.Edits[i]->setText(QString::asprintf("%-2.1f", double(form.Table[i])));
    win::CurrentPrompter().ExecModal(form);
    Accepted = form.Accepted;
    // The table is written only for an accepted OK that passed FormCloseQuery. A negative write
    // result becomes -1; otherwise the writer's value is returned.
    if (Accepted == 1 && form.Result == 1) {
        const QByteArray native = form.FilePath.toUtf8();
        const int r = FileEngWrite(native.constData(), form.Table.data(), int32_t(form.Table.size()));
        if (r < 0) {
            CalcMessage(win::MsgIcon::Warning, QStringLiteral("Energy table File Save\nCan't save file !!"));
            return -1;
        }
        return r;
    }
    // Without a write, the form's last Result is returned: 0 after Cancel.
    return form.Result;
}

} // namespace halmon
