// zorv-batch --png: the plot window's picture of a run, and the settings it refuses.

#include "BatchProcess.h"
#include "batch/BatchOptions.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAS_PICTURE
#include "views/picture/PlotSettingsChecks.h"
#include "views/picture/TrajectoryColors.h"

#include <QImage>
#include <QString>

#include <optional>
#include <set>
#endif

namespace zorv::test {
namespace {

// Checks the picture options of zorv-batch at two depths: Parse hands words to the command-line
// parser inside the test process, while BatchDir runs the executable, whose exit status, standard
// error and PNG are then examined. The picture tests share a fixture whose Run has the picture
// written to henon.png and whose Picture loads that file for pixel probes. A later successful run
// replaces the file, so a test that compares two settings has to load the first picture before it
// starts the second run. A build without ZORV_HAS_PICTURE compiles only Parse and the last test,
// which expects --png to be refused.
CommandLine Parse(std::vector<std::string_view> words) {
    return ParseCommandLine(words);
}

#ifdef ZORV_HAS_PICTURE

// A refused command line prints this text after its reason, so the malformed cases can compare the
// whole of standard error.
const std::string Usage = UsageWithEngine();

// The parser splits each pair at its separator and interprets neither half: axis names keep the
// case they were typed in, and range ends stay texts. Values given as a separate word and values
// given after = are both covered.
TEST(BatchPlotOptions, ThePlotIsKeptAsTextsUntilTheModelChecksIt) {
    const CommandLine line =
        Parse({"--png", "p.png", "--plot=x,T", "--x-range", "-1.5:1.5", "--y-range=:", "--size",
               "640x480", "--colors", "7,20", "m.frm"});
    // The pairs below are dereferenced without a check, so a refused command line has to end the
    // test here.
    ASSERT_EQ(line.Error, "");
    const PlotRequest& plot = line.Options.Plot;
    EXPECT_EQ(plot.PngFile, "p.png");
    EXPECT_EQ(plot.Axes->First, "x");
    EXPECT_EQ(plot.Axes->Second, "T");
    EXPECT_EQ(plot.XRange->First, "-1.5");
    EXPECT_EQ(plot.XRange->Second, "1.5");
    // A lone ':' is well formed for the parser and gives two empty texts. An empty end is refused
    // only later, as the case "0:" in RefusedSettingsPrintTheDialogsMessage shows.
    EXPECT_EQ(plot.YRange->First, "");
    EXPECT_EQ(plot.Width, 640);
    EXPECT_EQ(plot.Height, 480);
    EXPECT_EQ(plot.Colors->First, "7");
    EXPECT_EQ(plot.Colors->Second, "20");

    // Only --png and the three options it needs are given, so the other fields show their
    // defaults.
    const PlotRequest defaults =
        Parse({"--png", "p.png", "--plot", "X,Y", "--x-range", "0:1", "--y-range", "0:1", "m.frm"})
            .Options.Plot;
    EXPECT_EQ(defaults.Width, 400);
    EXPECT_EQ(defaults.Height, 300);
    EXPECT_FALSE(defaults.Colors.has_value()); // 1,0
    EXPECT_FALSE(defaults.Points);
    EXPECT_EQ(defaults.Skip, 0);

    const PlotRequest tools = Parse({"--png", "p.png", "--plot", "X,Y", "--x-range", "0:1",
                                     "--y-range", "0:1", "--points", "--skip=5000000000", "m.frm"})
                                  .Options.Plot;
    EXPECT_TRUE(tools.Points);
    // 5000000000 is above 4294967295, so this holds only if the count is parsed and kept in more
    // than 32 bits.
    EXPECT_EQ(tools.Skip, 5000000000);
}

TEST(BatchPlotOptions, MalformedPlotOptionsAreBadCommandLines) {
    struct Case {
        std::vector<std::string> Words;
        const char* Reason;
    };
    // A value of the wrong shape is reported even where --png is missing too, as with --plot XY; a
    // well-formed one such as --plot=X,Y gets as far as the complaint about --png. The sizes 0 and
    // 10001 lie just outside the accepted range of 1 to 10000.
    const Case cases[] = {
        {{"--png", "p.png", "a.frm"}, "option --png needs --plot, --x-range and --y-range"},
        {{"--png", "p.png", "--plot", "X,Y", "--x-range", "0:1", "a.frm"},
         "option --png needs --plot, --x-range and --y-range"},
        {{"--plot=X,Y", "a.frm"}, "option --plot needs --png"},
        {{"--colors", "1,0", "a.frm"}, "option --colors needs --png"},
        {{"--size", "10x10", "a.frm"}, "option --size needs --png"},
        {{"--plot", "XY", "a.frm"}, "option --plot takes X,Y, not 'XY'"},
        {{"--plot", "X,", "a.frm"}, "option --plot takes X,Y, not 'X,'"},
        {{"--x-range", "0-1", "a.frm"}, "option --x-range takes FROM:TO, not '0-1'"},
        {{"--y-range=5", "a.frm"}, "option --y-range takes FROM:TO, not '5'"},
        {{"--colors", "3", "a.frm"}, "option --colors takes COUNT,INTERVAL, not '3'"},
        {{"--size", "400", "a.frm"},
         "option --size takes WIDTHxHEIGHT, each from 1 to 10000, not '400'"},
        {{"--size", "0x300", "a.frm"},
         "option --size takes WIDTHxHEIGHT, each from 1 to 10000, not '0x300'"},
        {{"--size", "400x10001", "a.frm"},
         "option --size takes WIDTHxHEIGHT, each from 1 to 10000, not '400x10001'"},
        {{"--points", "a.frm"}, "option --points needs --png"},
        {{"--skip", "10", "a.frm"}, "option --skip needs --png"},
        {{"--skip", "-1", "a.frm"}, "option --skip needs a whole number of at least 0, not '-1'"},
        {{"--skip=1e3", "a.frm"}, "option --skip needs a whole number of at least 0, not '1e3'"},
        {{"--points=yes", "a.frm"}, "option --points takes no value"},
    };
    // No a.frm is ever written here, so the expected messages also show that bad options are
    // reported ahead of a missing model file.
    BatchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        const BatchResult r = dir.Run(c.Words);
        EXPECT_EQ(r.Status, 64);
        EXPECT_EQ(r.Err, "zorv-batch: " + std::string(c.Reason) + "\n" + Usage);
    }
}

// Each test gets a directory of its own with the Henon model and its initial values. Tests that
// need another PNG name, the default size or no values call Dir.Run directly, because Run fixes
// all three.
class BatchPlotTest : public testing::Test {
protected:
    BatchPlotTest() { Dir.CopyExamples({"henon.frm", "henon.val"}); }

    // The Henon map for 14 engine calls (140 steps) in a 600 x 400 window.
    BatchResult Run(std::vector<std::string> settings) {
        std::vector<std::string> words = {"--values", "henon.val", "--png",  "henon.png",
                                          "--calls",  "14",        "--size", "600x400"};
        // The settings go between the common words and the model file, which stays the last word.
        words.insert(words.end(), settings.begin(), settings.end());
        words.push_back("henon.frm");
        return Dir.Run(words);
    }

    // The conversion gives every loaded picture the same pixel format, which the comparison of
    // whole images in the --axes test relies on. A file that cannot be loaded gives a null image,
    // which fails the size checks.
    QImage Picture() const {
        return QImage(QString::fromStdString((Dir.Path / "henon.png").string()))
            .convertToFormat(QImage::Format_RGB32);
    }

    BatchDir Dir;
};

TEST_F(BatchPlotTest, DrawsTheRunAsThePlotWindowDoes) {
    const BatchResult r = Run(
        {"--plot", "x,y", "--x-range", "-1.5:1.5", "--y-range", "-0.45:0.45", "--colors", "7,20"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "Pause in calculations\n");
    const QImage png = Picture();
    // The fixed coordinates below hold for this size only: the frame takes 10 pixels on each side,
    // which leaves a plot area of 580 x 380.
    ASSERT_EQ(png.size(), QSize(600, 400));
    const QRgb grey = qRgb(128, 128, 128);
    EXPECT_EQ(png.pixel(10, 100), grey);  // the frame's left line
    EXPECT_EQ(png.pixel(590, 100), grey); // its right line at PlotWidth + 10
    EXPECT_EQ(png.pixel(300, 150), grey); // the vertical zero axis at column 10 + 290
    EXPECT_EQ(png.pixel(100, 200), grey); // the horizontal one at row 10 + 190
    // The first state (1, 0) is at column 10 + round(2.5 / 3 * 580) = 493, row 200; the line
    // from it to the second state (step 2) starts there in pen ((2 div 20) + 1) mod 7 + 1.
    EXPECT_EQ(png.pixel(493, 200), TrajectoryColor(2).rgb());
    // 140 steps, 20 to a colour: every one of the seven pens drew.
    std::set<QRgb> colours;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            colours.insert(png.pixel(x, y));
    // The pen of a step is ((step div 20) + 1) mod 7 + 1: steps 1 to 19 use pen 2, steps 20 to 39
    // pen 3, and so on to pen 7 for 100 to 119. Steps 120 to 139 give (6 + 1) mod 7 + 1 = 1, so a
    // run shorter than 120 steps would leave pen 1 unused.
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(colours.count(TrajectoryColor(k).rgb())) << "pen " << k;
    // The attractor stays right of x = -1.28: between the frame's left line and column 50
    // (x = -1.29), above the lower labels, nothing is drawn.
    for (int y = 20; y < 360; ++y)
        for (int x = 11; x < 50; ++x)
            EXPECT_TRUE(png.pixel(x, y) == qRgb(255, 255, 255) || png.pixel(x, y) == grey)
                << x << "," << y;
}

// The pixels of the seven trajectory colours.
int TrajectoryPixels(const QImage& png) {
    // Colours are matched by exact value, so what is counted is visible pixels and not states: two
    // states on one pixel count once, and a state hidden under a label or an axis does not count.
    std::set<QRgb> pens;
    for (int k = 1; k <= 7; ++k)
        pens.insert(TrajectoryColor(k).rgb());
    int count = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            count += pens.count(png.pixel(x, y)) != 0;
    return count;
}

TEST_F(BatchPlotTest, PointsDrawOnePixelPerStateAndSkipLeavesTheTransientOut) {
    const std::vector<std::string> plot = {"--plot",    "x,y",        "--x-range", "-1.5:1.5",
                                           "--y-range", "-0.45:0.45", "--colors",  "7,20"};
    ASSERT_EQ(Run(plot).Status, 0);
    // Counted before the next Run, which writes its picture to the same henon.png.
    const int lines = TrajectoryPixels(Picture());

    std::vector<std::string> points = plot;
    points.push_back("--points");
    const BatchResult r = Run(points);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "Pause in calculations\n");
    const QImage png = Picture();
    // 140 states, a few of which share a pixel or fall on a label, a frame line or an axis.
    EXPECT_LE(TrajectoryPixels(png), 140);
    EXPECT_GE(TrajectoryPixels(png), 120);
    // Joined by lines, the same 140 steps cover more than three pixels each on average, which
    // tells this drawing from one of single points.
    EXPECT_GT(lines, 3 * 140);
    // The first state (1, 0), in pen ((1 div 20) + 1) mod 7 + 1 = 2, not black.
    EXPECT_EQ(png.pixel(493, 200), TrajectoryColor(2).rgb());

    points.insert(points.end(), {"--skip", "100"});
    ASSERT_EQ(Run(points).Status, 0);
    const QImage skipped = Picture();
    // Of the 140 states the first 100 are left out, so at most 40 pixels remain; the lower limit
    // again allows for shared and covered ones.
    EXPECT_LE(TrajectoryPixels(skipped), 40);
    EXPECT_GE(TrajectoryPixels(skipped), 30);
    EXPECT_EQ(skipped.pixel(493, 200), qRgb(128, 128, 128)); // the axis under the first state
    // Only steps 101..140 draw: 101..119 in pen 7, 120..139 in pen 1, 140 in pen 2.
    std::set<QRgb> colours;
    for (int y = 0; y < skipped.height(); ++y)
        for (int x = 0; x < skipped.width(); ++x)
            colours.insert(skipped.pixel(x, y));
    // Pens 3 to 6 belong to steps 20 to 99: (20 div 20 + 1) mod 7 + 1 = 3 and (99 div 20 + 1) mod
    // 7 + 1 = 6. Any of these colours would mean that a skipped state was drawn.
    for (int k : {3, 4, 5, 6})
        EXPECT_FALSE(colours.count(TrajectoryColor(k).rgb())) << "pen " << k;
}

TEST_F(BatchPlotTest, WithoutColoursTheLinesAreBlackAndWithoutARunOnlyTheBackgroundShows) {
    ASSERT_EQ(Run({"--plot", "X,Y", "--x-range", "-1.5:1.5", "--y-range", "-0.45:0.45"}).Status, 0);
    EXPECT_EQ(Picture().pixel(493, 200), qRgb(0, 0, 0));

    // Without --values there is no run, yet the picture is still written. No --size is given
    // either, so it has the default 400 x 300.
    const BatchResult r = Dir.Run({"--png", "henon.png", "--plot", "t,X", "--x-range", "0:100",
                                   "--y-range", "-2:2", "henon.frm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage png = Picture();
    ASSERT_EQ(png.size(), QSize(400, 300));
    EXPECT_EQ(png.pixel(10, 100), qRgb(128, 128, 128));
    // This point is clear of the frame and of both axes: t = 0 falls on the frame's left line, and
    // X = 0, the middle of -2:2, falls on row 150. White here means that only background was
    // painted.
    EXPECT_EQ(png.pixel(200, 100), qRgb(255, 255, 255));
}

// With --axes the plot window's picture stands whole inside a larger one, with round ticks
// and the names around it; the picture itself is the one without --axes.
TEST_F(BatchPlotTest, AxesGoAroundThePlotWindowsPictureWhichStaysAsItIs) {
    const std::vector<std::string> plot = {"--plot",    "X,Y",        "--x-range", "-1.5:1.5",
                                           "--y-range", "-0.45:0.45", "--colors",  "7,20"};
    ASSERT_EQ(Run(plot).Status, 0);
    const QImage plain = Picture();
    std::vector<std::string> axes = plot;
    axes.push_back("--axes");
    const BatchResult r = Run(axes);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage framed = Picture();
    // The search below tries only offsets at which the plain picture fits inside the framed one,
    // so a framed picture of smaller size would leave it nothing to try.
    ASSERT_GT(framed.width(), plain.width());
    ASSERT_GT(framed.height(), plain.height());
    std::optional<QPoint> found;
    // The offset of the inner picture is not assumed but searched for. Two probes, on the frame's
    // left line and on the vertical zero axis, rule out most offsets cheaply before the copy and
    // the comparison of all pixels.
    for (int top = 0; top + plain.height() <= framed.height() && !found; ++top)
        for (int left = 0; left + plain.width() <= framed.width() && !found; ++left)
            if (framed.pixel(left + 10, top + 100) == plain.pixel(10, 100) &&
                framed.pixel(left + 300, top + 150) == plain.pixel(300, 150) &&
                framed.copy(left, top, plain.width(), plain.height()) == plain)
                found = QPoint(left, top);
    // The next loop reads found->x(), so the test must not go on without a match.
    ASSERT_TRUE(found);
    // Left of the picture, the labels of y's ticks: some ink there, none without --axes.
    bool inked = false;
    // The threshold of 100 keeps the frame's grey, which is 128, from passing for the dark ink of
    // a label.
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < found->x(); ++x)
            inked = inked || qGray(framed.pixel(x, y)) < 100;
    EXPECT_TRUE(inked);
    // --axes is a plot option: it needs --png.
    const CommandLine line = Parse({"--axes", "m.frm"});
    EXPECT_EQ(line.Error, "option --axes needs --png");
}

TEST_F(BatchPlotTest, RefusedSettingsPrintTheDialogsMessage) {
    struct Case {
        std::vector<std::string> Settings;
        std::string_view Message;
    };
    // Names are compared without regard to case, so X and x are one axis, and t and n both stand
    // for the step. The ends 1.00000001 and 1.00000002 differ as decimals but round to the same
    // single-precision number, so they count as a range without width.
    const Case cases[] = {
        {{"--plot", "X,x", "--x-range", "0:1", "--y-range", "0:1"}, SameAxesMessage},
        {{"--plot", "t,n", "--x-range", "0:1", "--y-range", "0:1"}, SameAxesMessage},
        {{"--plot", "X,Y", "--x-range", "0:", "--y-range", "0:1"}, ValueNotSpecifiedMessage},
        {{"--plot", "X,Y", "--x-range", "0:1", "--y-range", "0,5:1"}, NotANumberMessage},
        {{"--plot", "X,Y", "--x-range", "1:1", "--y-range", "0:1"}, BoundsOrderMessage},
        {{"--plot", "X,Y", "--x-range", "0:1", "--y-range", "1.00000001:1.00000002"},
         BoundsOrderMessage},
        {{"--plot", "X,Y", "--x-range", "0:1", "--y-range", "0:1", "--colors", "8,1"},
         ColorCountMessage},
        {{"--plot", "X,Y", "--x-range", "0:1", "--y-range", "0:1", "--colors", "3,-1"},
         ColorIntervalMessage},
        {{"--plot", "X,Q", "--x-range", "0:1", "--y-range", "0:1"},
         "--plot: the model has no variable Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Message));
        const BatchResult r = Run(c.Settings);
        // These command lines are well formed and fail only against the model or the plot's rules,
        // hence 65 and not the 64 of a malformed option.
        EXPECT_EQ(r.Status, 65);
        EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
        // The cases share one directory, so a picture left behind by one refusal would fail the
        // cases after it as well.
        EXPECT_FALSE(Dir.Exists("henon.png"));
    }
}

TEST_F(BatchPlotTest, APngFileThatCannotBeCreatedStopsTheRunBeforeItStarts) {
    const BatchResult r = Dir.Run({"--values", "henon.val", "--png", "no/such.png", "--plot", "X,Y",
                                   "--x-range", "0:1", "--y-range", "0:1", "henon.frm"});
    EXPECT_EQ(r.Status, 66);
    // The absence of "Pause in calculations" is what shows that no step was computed.
    EXPECT_EQ(r.Err, "no/such.png: No such file or directory\n");
}

#else

// The message must be about the build and not about the missing --plot and ranges, which is what a
// build with pictures reports for the same words.
TEST(BatchPlotOptions, ABuildWithoutPicturesRefusesPng) {
    EXPECT_EQ(Parse({"--png", "p.png", "m.frm"}).Error,
              "option --png is not available in this build");
}

#endif

} // namespace
} // namespace zorv::test
