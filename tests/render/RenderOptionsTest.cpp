/*
 * Calls ReadRenderOptions in this process, so nothing is drawn and no file is written. Each test
 * first requires an empty error where it expects success, then compares the options read with the
 * values the arguments should give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlaceText.h"
#include "render/RenderOptions.h"

// The command line of kestrane-render read into what is drawn; its errors are in RenderCliTest.

namespace {

using namespace kestrane;

TEST(RenderOptions, DefaultsAreTheStartPictureAtSize1024)
{
    const OptionsReading r = ReadRenderOptions({"out.png"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.picture, PosterPicture::Mandelbrot);
    EXPECT_EQ(r.options.width, 1024);
    EXPECT_EQ(r.options.height, 1024);
    EXPECT_TRUE(SamePlace(r.options.place.place, Place{}));
    EXPECT_EQ(r.options.place.ColorCount, 32);
    EXPECT_EQ(r.options.place.ColorOrder, 0);
    EXPECT_EQ(r.options.format, PosterFormat::Png);
    EXPECT_FALSE(r.options.quiet);
}

// A place's text carries its own colour count and order. They hold when no option is given, and
// --colours and --order replace them.
TEST(RenderOptions, ColoursAndOrderReplaceThePlacesOwn)
{
    PlaceRecord record;
    record.place.CRe = -0.75;
    record.place.CIm = 0.1;
    record.ColorCount = 512;
    record.ColorOrder = 2;
    const std::string text = PlaceToText(record);

    // The upper-case ending shows that the format is chosen without regard to case.
    const OptionsReading own = ReadRenderOptions({"--place", text, "--picture", "julia", "x.JPEG"});
    ASSERT_EQ(own.error, "");
    EXPECT_EQ(own.options.place.ColorCount, 512);
    EXPECT_EQ(own.options.place.ColorOrder, 2);
    EXPECT_EQ(own.options.place.place.CRe, -0.75);
    EXPECT_EQ(own.options.picture, PosterPicture::Julia);
    EXPECT_EQ(own.options.format, PosterFormat::Jpeg);

    // --colours stands before --place here and still wins, so the result does not depend on their
    // sequence. Order 4 is stored as 3, counted from 0.
    const OptionsReading given = ReadRenderOptions({"--colours=1024", "--place=" + text, "--order", "4", "-q", "x.jpg"});
    ASSERT_EQ(given.error, "");
    EXPECT_EQ(given.options.place.ColorCount, 1024);
    EXPECT_EQ(given.options.place.ColorOrder, 3);
    EXPECT_TRUE(given.options.quiet);
}

TEST(RenderOptions, SizesAreSquareOrWidthByHeight)
{
    // 65536 is the largest side accepted, and a capital X separates the two numbers as well.
    const struct {
        const char* size;
        int width, height;
    } cases[] = {{"1", 1, 1}, {"16384", 16384, 16384}, {"65536", 65536, 65536}, {"1920x1080", 1920, 1080},
                 {"7X3", 7, 3}, {"65536x1", 65536, 1}};
    for (const auto& c : cases) {
        const OptionsReading r = ReadRenderOptions({"--size", c.size, "p.png"});
        ASSERT_EQ(r.error, "") << c.size;
        EXPECT_EQ(r.options.width, c.width) << c.size;
        EXPECT_EQ(r.options.height, c.height) << c.size;
    }
}

TEST(RenderOptions, DashesEndOptionsAndHelpWinsOverErrors)
{
    const OptionsReading r = ReadRenderOptions({"--", "-odd name.png"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.output, "-odd name.png");
    // Size 0 is an error by itself, yet the later --help is still seen.
    EXPECT_TRUE(ReadRenderOptions({"--size", "0", "--help"}).options.help);
}

}  // namespace
