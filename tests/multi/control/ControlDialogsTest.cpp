// ControlDialogsTest.cpp - the controller's comment and save-path grid and its path dialog, on
// the real dialogs: what the rows show, what OK writes back, the byte cuts of the fields with
// Japanese text, and the path chosen with "Refer. ..." that sticks; and the controller's forms of
// the four dialogs it shares with the monitor.
#include "ControlFixture.h"

#include "ChngVColUnit.h"
#include "HlpPthUnit.h"
#include "NatChUnit.h"
#include "OutPUnit.h"
#include "SetCmntUnit.h"
#include "SetCommentUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace halmulti;

namespace {

// Fixture that builds the controller forms and marks slots 2 and 5 as connected, with save paths
// "/data/2" and "/data/5" and comments "c2" and "c5"; the grid shows slot N on row N-1, so rows 1
// and 4 are the live rows in the tests below.
class ControlDialogs : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that ComData and the forms exist before the slots are
        // filled.
        ControlFixture::SetUp();
        StartForms();
        for (int slot : {2, 5}) {
            // The link flag is the character '1', not the number 1.
            ComData->Slots[std::size_t(slot)].LinkActive = '1';
            hal::SetText(ComData->ConnRecords[std::size_t(slot)].SavePath, "/data/" + std::to_string(slot));
            hal::SetText(ComData->ConnRecords[std::size_t(slot)].FileComment, "c" + std::to_string(slot));
        }
    }

    // Types into the grid cell's editor with real keys.
    static void TypeInto(TfrmSetComment &g, int row, const QString &text)
    {
        // Making the cell current before editItem lets the editor open on row's column 1, and
        // indexWidget on the current index then returns that editor.
        g.StringGrid1->setCurrentCell(row, 1);
        g.StringGrid1->editItem(g.StringGrid1->item(row, 1));
        auto *edit = qobject_cast<QLineEdit *>(g.StringGrid1->indexWidget(g.StringGrid1->currentIndex()));
        ASSERT_NE(edit, nullptr);
        // Selecting all makes the typed text replace the cell's old value instead of being
        // appended to it.
        edit->selectAll();
        // Key events carrying the text (QTest's key clicks take Latin-1 only).
        for (const QChar ch : text) {
            // Qt::Key_unknown with the character as the event text makes the line edit insert that
            // text; this path is used so that the editor's own length limit applies to each key.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &release);
        }
    }
};

TEST_F(ControlDialogs, TheGridShowsConnectedRowsAndWritesOnlyThemBack)
{
    // Mode 0 is the file-comment grid and mode 1 is the save-path grid; both modes must show the
    // same rows and write back the same way.
    for (int mode : {0, 1}) {
        TfrmSetComment g(*ComData, frmMain);
        g.PathMode = mode;
        g.show();
        EXPECT_EQ(g.windowTitle(), mode ? "Setup Save File Path" : "Setup File Comment");
        EXPECT_EQ(g.Label1->text(), mode ? "Set Save File Path (ex. c:/mcadata) -->" : "Set File Comment (Max 63 Char.) -->");
        EXPECT_EQ(g.btnRefer->isVisible(), mode == 1);
        EXPECT_EQ(g.StringGrid1->rowCount(), 16);
        EXPECT_EQ(g.StringGrid1->item(1, 0)->text(), "#02");
        EXPECT_EQ(g.StringGrid1->item(1, 1)->text(), mode ? "/data/2" : "c2");
        EXPECT_EQ(g.StringGrid1->item(0, 0)->text(), "#--");
        EXPECT_EQ(g.StringGrid1->item(0, 1)->text(), "----");
        EXPECT_FALSE(g.btnRefer->isEnabled()); // row 0: slot 1 is not connected
        // Moving to row 4 (slot 5, connected) updates SelectedRow and enables Refer, unlike row 0.
        g.StringGrid1->setCurrentCell(4, 1);
        EXPECT_EQ(g.SelectedRow, 4);
        EXPECT_EQ(g.btnRefer->isEnabled(), true);
        // Row 0's slot is not connected, so the OK button must skip this text; row 4's text must
        // be stored.
        g.StringGrid1->item(0, 1)->setText(QStringLiteral("not connected"));
        g.StringGrid1->item(4, 1)->setText(QStringLiteral("new"));
        QTest::mouseClick(g.Button1, Qt::LeftButton);
        // Result is 1 after OK and 0 after CANCEL.
        EXPECT_EQ(g.Result, 1);
        const ConnRecord &one = ComData->ConnRecords[1], &five = ComData->ConnRecords[5];
        EXPECT_STREQ(mode ? five.SavePath : five.FileComment, "new");
        EXPECT_STRNE(mode ? one.SavePath : one.FileComment, "not connected");
    }
    // CANCEL writes nothing.
    TfrmSetComment g(*ComData, frmMain);
    g.show();
    g.StringGrid1->item(1, 1)->setText(QStringLiteral("dropped"));
    QTest::mouseClick(g.Button2, Qt::LeftButton);
    EXPECT_EQ(g.Result, 0);
    // CANCEL leaves the record at its SetUp value even though the cell was edited.
    EXPECT_STREQ(ComData->ConnRecords[2].FileComment, "c2");
}

TEST_F(ControlDialogs, JapaneseTextIsCutAtTheFieldsBytesOnACharacter)
{
    // Each character is 3 bytes of UTF-8, so the byte limits below never fall on a character
    // boundary plus zero.
    const QString kana = QString(60, QChar(0x3042)); // "あ" x 60: 180 bytes of UTF-8
    for (int mode : {0, 1}) {
        TfrmSetComment g(*ComData, frmMain);
        g.PathMode = mode;
        g.show();
        // Comment fields hold 63 bytes and paths 127: 63/3 gives 21 whole characters; 127/3 gives
        // 42, and the one spare byte is dropped rather than keeping part of a character.
        const int bytes = mode ? 127 : 63;
        // Typed: the editor takes only what fits.
        TypeInto(g, 1, kana);
        // Set without an editor (pasted before the limit existed): the field cuts it.
        g.StringGrid1->item(4, 1)->setText(kana);
        QTest::mouseClick(g.Button1, Qt::LeftButton);
        for (int slot : {2, 5}) {
            const ConnRecord &c = ComData->ConnRecords[std::size_t(slot)];
            const std::string stored = mode ? c.SavePath : c.FileComment;
            // Both the typed row (slot 2) and the row set directly (slot 5) must come out the same
            // length, bytes/3 characters.
            EXPECT_EQ(QString::fromStdString(stored), QString(bytes / 3, QChar(0x3042))) << mode << " " << slot;
        }
    }
}

TEST_F(ControlDialogs, ReferStoresTheChosenFolderEvenWhenTheGridIsCancelled)
{
    TfrmSetComment g(*ComData, frmMain);
    g.PathMode = 1;
    g.show();
    g.StringGrid1->setCurrentCell(1, 1);
    // This scripted answer drives the path dialog that Refer opens; the save-dialog answer pushed
    // after it is used by that dialog's own "Ref. ..." button.
    win::ScriptedPrompter::Answer help;
    QString filter, shown;
    help.Fill = [&](QDialog &dialog) {
        auto &h = dynamic_cast<TfrmHelpPath &>(dialog);
        h.show();
        shown = h.Edit1->text();
        filter = h.Filter;
        // "Ref. ...": a file name confirmed in the save dialog gives its folder.
        QTest::mouseClick(h.Button3, Qt::LeftButton);
        EXPECT_EQ(h.Edit1->text(), Dir.path());
        QTest::mouseClick(h.Button1, Qt::LeftButton);
    };
    Prompter.Push(help);
    // The prompter answers in push order: first the path dialog, then the save dialog with a file
    // named "no write" inside Dir.
    Prompter.PushInput(Dir.filePath(QStringLiteral("no write")));
    QTest::mouseClick(g.btnRefer, Qt::LeftButton);
    // The path dialog opens with the selected row's current path.
    EXPECT_EQ(shown, "/data/2");
    // The filter uses the "name|pattern|..." form; the save dialog below receives it converted to
    // Qt's "name (patterns);;..." form.
    EXPECT_EQ(filter, "Kivo Format(*.DAT)|*.dat|All(*.*)|*.*");
    const auto &save = Prompter.Asked.back();
    EXPECT_EQ(save.Kind, "save");
    EXPECT_EQ(save.Title, "Setup Path");
    // The save dialog starts at the current path joined with the default file name.
    EXPECT_EQ(save.Value, "/data/2/no write");
    EXPECT_EQ(save.Text, "Kivo Format(*.DAT) (*.dat *.DAT);;All(*.*) (*)");
    EXPECT_EQ(g.StringGrid1->item(1, 1)->text(), Dir.path());
    // Refer has already written the folder into the record, so CANCEL on the grid does not undo
    // it.
    QTest::mouseClick(g.Button2, Qt::LeftButton);
    EXPECT_EQ(QString::fromStdString(ComData->ConnRecords[2].SavePath), Dir.path());
}

TEST_F(ControlDialogs, ThePathDialogsButtonsAndItsCancel)
{
    TfrmHelpPath h;
    EXPECT_EQ(h.windowTitle(), "Setup Path");
    EXPECT_EQ(h.Label1->text(), "Path Name :");
    EXPECT_EQ(h.DefaultName, "no write");
    EXPECT_EQ(h.Filter, "");
    // Each button's "Tag" property matches its position: 0 OK, 1 CANCEL, 2 Ref.
    const QPushButton *buttons[] = {h.Button1, h.Button2, h.Button3};
    const char *captions[] = {"OK", "CANCEL", "Ref. ..."};
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(buttons[tag]->text(), captions[tag]);
        EXPECT_EQ(buttons[tag]->property("Tag").toInt(), tag);
    }
    // PathBuffer is what show() loads into Edit1 and what OK writes back into.
    hal::SetText(h.PathBuffer, "/kept");
    h.show();
    QTest::mouseClick(h.Button3, Qt::LeftButton); // the save dialog cancelled: nothing changes
    h.Edit1->setText(QStringLiteral("/typed"));
    // CANCEL discards the typed "/typed" and leaves Accepted at 0.
    QTest::mouseClick(h.Button2, Qt::LeftButton);
    EXPECT_EQ(h.Accepted, 0);
    EXPECT_STREQ(h.PathBuffer, "/kept");
    // Showing again reloads Edit1 from PathBuffer, which proves the cancelled edit was not kept.
    h.show();
    EXPECT_EQ(h.Edit1->text(), "/kept");
    // The keys are appended to "/kept", so OK stores "/kept/more".
    QTest::keyClicks(h.Edit1, QStringLiteral("/more"));
    QTest::mouseClick(h.Button1, Qt::LeftButton);
    EXPECT_EQ(h.Accepted, 1);
    EXPECT_STREQ(h.PathBuffer, "/kept/more");
}

TEST_F(ControlDialogs, TheFileMenuOpensTheGridInEachMode)
{
    for (QAction *item : {frmMain->SetFileComment1, frmMain->SetFilePath1}) {
        ASSERT_TRUE(item->isEnabled());
        // Triggering the menu item runs the grid as a modal dialog through the prompter, which
        // records its kind and title.
        item->trigger();
        ASSERT_FALSE(Prompter.Asked.empty());
        EXPECT_EQ(Prompter.Asked.back().Kind, "modal");
        EXPECT_EQ(Prompter.Asked.back().Title,
                  item == frmMain->SetFilePath1 ? "Setup Save File Path" : "Setup File Comment");
    }
    // A running job disables them; its end enables them again.
    frmMain->EnableSaveMenus(false);
    EXPECT_FALSE(frmMain->SaveFiles1->isEnabled());
    frmMain->EnableSaveMenus(true);
    EXPECT_TRUE(frmMain->SetFilePath1->isEnabled());
}

// Fresh data with every slot set to its defaults, used by tests that do not need the fixture's
// forms.
std::unique_ptr<TComData> Data()
{
    auto d = std::make_unique<TComData>();
    for (int slot = 0; slot < SlotCount; ++slot)
        d->InitSlotDefaults(slot);
    return d;
}

TEST(ControllerSharedDialogs, TheCommentDialogEditsTheSelectedInstrument)
{
    auto d = Data();
    hal::SetText(d->Slots[6].Comment, "six");
    d->CurSlot = 6;
    // The dialog gets the slot array and a pointer to CurSlot, and at show() it reads whichever
    // slot CurSlot names.
    hal::TSetCmntDlg dlg(d->Slots, &d->CurSlot);
    dlg.Slot = 2; // not used: the selected instrument counts
    dlg.show();
    EXPECT_EQ(dlg.Edit1->text(), "six");
    dlg.Edit1->setText(QStringLiteral("changed"));
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.Accepted, 1);
    EXPECT_STREQ(d->Slots[6].Comment, "changed");
    // Slot 2 must keep its default comment; slot 3 also holds defaults, so the two must match.
    EXPECT_STREQ(d->Slots[2].Comment, d->Slots[3].Comment);
}

TEST(ControllerSharedDialogs, TheNaturalChannelWindowCentresWithTwoColumns)
{
    auto d = Data();
    // Each channel's value is 1000 plus its number, so every row shows which channel it came from.
    for (int ch = 0; ch < hal::MaxChannels; ++ch)
        d->Spectra[3][std::size_t(ch)] = 1000 + ch;
    hal::TFrmNaturalCh w(nullptr, {.OverlapColumn = false});
    EXPECT_EQ(w.StringGrid->columnCount(), 2);
    struct Case { int Channel, Start, Width, First; };
    // The grid shows 11 channels around the chosen one, kept inside [Start, Start+Width): for 100
    // the first row is 95; for 3 it is 0; for 1023 it is 1024-11=1013; for 255 in 128..255 it is
    // 256-11=245.
    for (const Case c : {Case{3, 0, 1024, 0}, Case{100, 0, 1024, 95}, Case{1023, 0, 1024, 1013},
                         Case{255, 128, 128, 245}}) {
        w.ShowNaturalCh(*d, 3, c.Channel, c.Start, c.Width, 1);
        for (int row = 1; row <= 11; ++row) {
            const int ch = c.First + row - 1;
            EXPECT_EQ(w.StringGrid->item(row, 0)->text(), QString::number(ch)) << c.Channel;
            // Values are right-aligned in ten characters.
            EXPECT_EQ(w.StringGrid->item(row, 1)->text(), QString::asprintf("%10d", 1000 + ch)) << c.Channel;
        }
    }
    w.show();
    EXPECT_EQ(w.StringGrid->item(0, 1)->text(), "     data");
    EXPECT_EQ(w.StringGrid->width(), w.width());
}

TEST(ControllerSharedDialogs, TheColourDialogMapsSlotZerosFiveEntries)
{
    auto d = Data();
    hal::SlotSettings &s0 = d->Slots[0];
    // Entries 3 and 4 (99 and -1) lie outside the palette, and entries 5 to 9 lie beyond the five
    // items that this dialog edits.
    s0.ColorIndex = {0, 1, 2, 99, -1, 5, 6, 8, 9, 10};
    const hal::SlotSettings before1 = d->Slots[1];
    hal::TChngVColDlg dlg(d->Palette, s0, hal::ViewColourOptions::Controller());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Change View Color");
    const char *captions[] = {"Spectrum", "Back", "Frame", "Cursor", "Marker"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dlg.RadioButtons[std::size_t(i)]->text(), captions[i]);
    // The controller form has only five items, so there is no sixth radio button.
    EXPECT_EQ(dlg.RadioButtons[5], nullptr);
    EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("MCAMarkerLbl")), dlg.Swatches[4]);
    EXPECT_NE(dlg.findChild<QLabel *>(QStringLiteral("Label17")), nullptr);
    // Out of the palette: the item's default colour (red for the cursor, aqua for the marker).
    EXPECT_EQ(dlg.ItemColours[3] & 0xFFFFFF, QRgb(d->Palette[1] & 0xFFFFFF));
    EXPECT_EQ(dlg.ItemColours[4] & 0xFFFFFF, QRgb(d->Palette[4] & 0xFFFFFF));
    dlg.RadioButtons[1]->click();
    QTest::mouseClick(dlg.PaletteLabels[14], Qt::LeftButton); // gray, equal to entry 16
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    // Back becomes 16, the cursor and marker entries that were out of range are stored as their
    // defaults 1 and 4, and entries 5 to 9 stay as they were.
    EXPECT_EQ(s0.ColorIndex, (std::array<int16_t, 10>{0, 16, 2, 1, 4, 5, 6, 8, 9, 10}));
    // The dialog edits only the settings passed to it and leaves slot 1 unchanged.
    EXPECT_EQ(d->Slots[1].ColorIndex, before1.ColorIndex);

    hal::TChngVColDlg again(d->Palette, s0, hal::ViewColourOptions::Controller());
    again.show();
    QTest::mouseClick(again.Button1, Qt::LeftButton); // Default: lime, black, red, red, aqua
    QTest::mouseClick(again.OKBtn, Qt::LeftButton);
    // The default colours map to indices 3, 7, 1, 1, 4, and the entries after the first five stay
    // as they were.
    EXPECT_EQ(s0.ColorIndex, (std::array<int16_t, 10>{3, 7, 1, 1, 4, 5, 6, 8, 9, 10}));
}

TEST(ControllerSharedDialogs, TheOutputDialogStartsWithRowsOfTenAndTheCompressGroup)
{
    // OneRowList 0 starts the list in rows of ten, and ShowCompress 1 makes the compress group
    // visible.
    hal::TfrmOutPDlg dlg(nullptr, {.OneRowList = 0, .ShowCompress = 1});
    dlg.show();
    EXPECT_FALSE(dlg.chkbxRow->isChecked());
    EXPECT_TRUE(dlg.chkbxHead->isChecked());
    EXPECT_TRUE(dlg.chkbxChn->isChecked());
    EXPECT_TRUE(dlg.GroupBox2->isVisible());
    // Each compression box offers 64 choices, and Y starts at 1.
    EXPECT_EQ(dlg.cmbbxXCmp->count(), 64);
    EXPECT_EQ(dlg.cmbbxYCmp->currentText(), "1");
    EXPECT_EQ(dlg.Button1->property("Tag").toInt(), 1);
    // Button1 carries Tag 1 and acts as OK, so clicking it sets Accepted and copies the check
    // boxes into the output fields.
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(dlg.Accepted, 1);
    EXPECT_EQ(dlg.OneRowList, 0);
    EXPECT_EQ(dlg.Header, 1);
    EXPECT_EQ(dlg.ChannelNumbers, 1);
}

} // namespace
