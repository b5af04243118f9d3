// NaturalChTest.cpp - the natural channel window filled from a data module: which eleven
// channels it lists for a cursor and view, the count format, the headers and the widths.
#include "ComUnit.h"
#include "NatChUnit.h"

#include <gtest/gtest.h>

#include <QTableWidget>

using namespace halmon;

namespace {

TEST(NaturalChannelWindow, ListsElevenChannelsAroundTheCursor)
{
    auto d = std::make_unique<TComData>();
    for (int ch = 0; ch < hal::MaxChannels; ++ch) {
        d->Spectra[0][std::size_t(ch)] = ch + 7;
        d->Spectra[7][std::size_t(ch)] = 2 * ch;
    }
    d->Spectra[0][5] = 12345;
    TFrmNaturalCh w;
    struct Case {
        int32_t Cursor, Start, Width;
        int32_t First;
    };
    const Case cases[] = {
        {3, 0, 1024, 0},      // near channel 0: centre 5
        {1020, 0, 1024, 1013}, // near the view's end: the last row is its last channel
        {102, 100, 256, 97},  // near the view's left edge: rows left of the view
        {500, 0, 1024, 495},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFrmNaturalCh::FirstRowChannel(c.Cursor, c.Start, c.Width), c.First) << c.Cursor;
        w.ShowNaturalCh(*d, 0, c.Cursor, c.Start, c.Width, 1);
        for (int row = 1; row <= 11; ++row) {
            const int ch = c.First + row - 1;
            EXPECT_EQ(w.StringGrid->item(row, 0)->text(), QString::number(ch)) << c.Cursor << " row " << row;
            EXPECT_EQ(w.StringGrid->item(row, 2)->text(), QString::asprintf("%10d", 2 * ch)) << c.Cursor;
        }
    }
    w.ShowNaturalCh(*d, 0, 3, 0, 1024, 1);
    EXPECT_EQ(w.StringGrid->item(6, 1)->text(), "     12345");
    const int withOverlap = w.width();
    w.ShowNaturalCh(*d, 0, 3, 0, 1024, 0);
    EXPECT_LT(w.width(), withOverlap);
    EXPECT_EQ(w.StringGrid->width(), w.width());
    EXPECT_TRUE(w.StringGrid->item(6, 2)->text().isEmpty());

    EXPECT_EQ(w.Shown, 0);
    w.show();
    EXPECT_EQ(w.Shown, 1);
    EXPECT_EQ(w.windowTitle(), "Natural Channel");
    EXPECT_EQ(w.StringGrid->item(0, 0)->text(), " Ch ");
    EXPECT_EQ(w.StringGrid->item(0, 1)->text(), "     data");
    EXPECT_EQ(w.StringGrid->item(0, 2)->text(), "      Ovr");
    w.close();
    EXPECT_EQ(w.Shown, 0);
}

TEST(NaturalChannelWindow, AViewNarrowerThanElevenChannelsShowsNoCountsOutsideTheMemory)
{
    auto d = std::make_unique<TComData>();
    TFrmNaturalCh w;
    w.ShowNaturalCh(*d, 0, 0, 0, 4, 1); // rows -7 .. 3
    EXPECT_EQ(w.StringGrid->item(1, 0)->text(), "-7");
    EXPECT_TRUE(w.StringGrid->item(1, 1)->text().isEmpty());
    EXPECT_EQ(w.StringGrid->item(11, 1)->text(), "         0");
}

} // namespace
