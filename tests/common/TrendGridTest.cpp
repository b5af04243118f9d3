// TrendGridTest.cpp - the trend plot's grid, pixel by pixel on a small image.
#include "TrendGrid.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr QRgb Bg = 0xFF000000u, Grid = 0xFF00FF00u;

QImage Blank()
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Bg);
    return image;
}

int GridPixelsInRow(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == Grid ? 1 : 0;
    return n;
}

TEST(TrendGrid, OneRowSitsAboutASixthOfADecadeAboveTheBottom)
{
    EXPECT_EQ(hal::TrendOneRow(60, true, 3), 59);
    EXPECT_EQ(hal::TrendOneRow(60, false, 3), 57); // d = 20: 60 - (60 - 54) / 2
    EXPECT_EQ(hal::TrendOneRow(60, false, 0), hal::TrendOneRow(60, false, 1)); // decades held to 1..11
    EXPECT_EQ(hal::TrendOneRow(60, false, 40), hal::TrendOneRow(60, false, 11));
}

TEST(TrendGrid, LogarithmicGridHasBaseLineDottedDecadesAndTicks)
{
    QImage image = Blank();
    hal::DrawTrendGrid(image, false, 3, QColor(Grid));
    EXPECT_EQ(GridPixelsInRow(image, 59), 100);              // solid base line
    for (int y : {40, 20}) {                                 // decade lines, dotted
        EXPECT_GT(GridPixelsInRow(image, y), 20) << y;
        EXPECT_LT(GridPixelsInRow(image, y), 80) << y;
    }
    // Ticks of the first decade at 0.3 and 0.954 of its 20 rows: x 0..8 only.
    for (int y : {int(60 - 0.3 * 20), int(60 - 0.954 * 20)}) {
        EXPECT_EQ(image.pixel(4, y), Grid) << y;
        EXPECT_EQ(image.pixel(20, y), Bg) << y;
    }
    EXPECT_EQ(image.pixel(4, 45), Bg); // between ticks
}

TEST(TrendGrid, LinearGridHasFiveBandsWithTenthTicks)
{
    QImage image = Blank();
    hal::DrawTrendGrid(image, true, 3, QColor(Grid));
    EXPECT_EQ(GridPixelsInRow(image, 59), 100);
    for (int y : {48, 36, 24, 12}) { // band lines, d = 12
        EXPECT_GT(GridPixelsInRow(image, y), 20) << y;
        EXPECT_LT(GridPixelsInRow(image, y), 80) << y;
    }
    EXPECT_EQ(image.pixel(4, 54), Grid);  // the fifth tenth of the first band
    EXPECT_EQ(image.pixel(20, 54), Bg);
    EXPECT_EQ(GridPixelsInRow(image, 7), 0); // between the last band's ticks (8 and 6)
    EXPECT_EQ(GridPixelsInRow(image, 1), 0); // above its last tick (12 - 10)
}

} // namespace
