// ProgramIconTest.cpp - the programs' icon drawings render from the resources into every size.
#include "ProgramIcon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

TEST(ProgramIcon, BothDrawingsRenderAtEverySize)
{
    for (const char *name : {":/icons/halmon.svg", ":/icons/halmulti.svg"}) {
        SCOPED_TRACE(name);
        const QIcon icon = hal::ProgramIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes().size(), 7);
        const QImage image = icon.pixmap(48, 48).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48));
        // The drawing fills the square but its rounded corners.
        EXPECT_EQ(qAlpha(image.pixel(24, 24)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

TEST(ProgramIcon, AMissingOrBrokenDrawingGivesNoIcon)
{
    EXPECT_TRUE(hal::ProgramIcon(QStringLiteral(":/icons/none.svg")).isNull());
    EXPECT_TRUE(hal::ProgramIcon(QStringLiteral(HAL_SOURCE_DIR "/README.md")).isNull());
}
