// The pictures' style: axes with round ticks and the variables' names, a plane's colour map
// and range with legend entries for cells without a value, and the SVG document beside the
// PNG.

#include "explore/ExplorePictures.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAS_PICTURE
#include "ExploreProcess.h"
#include "cli/PictureSupport.h"
#include "platform/paint/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QXmlStreamReader>
#ifdef ZORV_HAS_SVG
#include <QSvgRenderer>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace zorv {
namespace {

QImage Decode(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                       "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// A text of the SVG document: its words and the box it covers in the picture font.
struct SvgText {
    std::string Text;
    QRect Box;
};

// The document's elements by name, and its texts; false when it is not well-formed XML.
struct SvgParts {
    bool WellFormed = false;
    std::map<std::string, int> Elements;
    std::vector<SvgText> Texts;
};

SvgParts ReadSvg(const std::string& svg) {
    SvgParts parts;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    const QFontMetrics metrics(PictureFont());
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        ++parts.Elements[reader.name().toString().toStdString()];
        if (reader.name() != QStringLiteral("text"))
            continue;
        // Qt writes a text at its baseline's start.
        const double x = reader.attributes().value("x").toDouble();
        const double y = reader.attributes().value("y").toDouble();
        const QString words = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        const int left = static_cast<int>(std::lround(x));
        const int top = static_cast<int>(std::lround(y)) - metrics.ascent();
        parts.Texts.push_back(
            {words.trimmed().toStdString(),
             QRect(left, top, metrics.horizontalAdvance(words), metrics.height())});
    }
    parts.WellFormed = !reader.hasError();
    return parts;
}

const PictureRanges UnitSquare{0.0f, 1.0f, 0.0f, 1.0f};

// One parameter value of an orbit diagram at the middle, three points on it.
std::string Orbit(const PictureStyle& style) {
    static const std::vector<float> params = {2.75f};
    static const std::vector<uint32_t> counts = {3};
    static const std::vector<float> values = {0.25f, 0.5f, 0.75f};
    return OrbitPicture(640, 480, {2.5f, 4.0f, 0.0f, 1.0f}, params, counts, values, 3, style);
}

#ifdef ZORV_HAS_SVG
// True when the picture has a dark pixel (a glyph's) in the box.
bool Inked(const QImage& picture, const QRect& box) {
    for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), picture.height() - 1); ++y)
        for (int x = std::max(box.left(), 0); x <= std::min(box.right(), picture.width() - 1); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                return true;
    return false;
}

bool IsRoundNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

TEST(ExplorePictureStyle, AxesNameTheVariablesAndTheirTextsNeitherOverlapNorLeaveThePicture) {
    const PictureSupport support(true);
    std::string svg;
    PictureStyle style;
    style.Axes = true;
    style.XName = "r";
    style.YName = "X";
    style.Svg = &svg;
    const QImage picture = Decode(Orbit(style));
    ASSERT_EQ(picture.size(), QSize(640, 480));
    const SvgParts parts = ReadSvg(svg);
    ASSERT_TRUE(parts.WellFormed);
    std::vector<std::string> labels;
    int names = 0;
    for (const SvgText& text : parts.Texts) {
        if (text.Text == "r" || text.Text == "X")
            ++names;
        else
            labels.push_back(text.Text);
        EXPECT_TRUE(QRect(0, 0, 640, 480).contains(text.Box)) << text.Text;
        // The PNG shows the same text at the same place.
        EXPECT_TRUE(Inked(picture, text.Box)) << text.Text;
    }
    EXPECT_EQ(names, 2);
    // Ticks every 0.2 of r from 2.6 and of X from 0; no corner labels.
    EXPECT_EQ(labels, (std::vector<std::string>{"2.6", "2.8", "3.0", "3.2", "3.4", "3.6", "3.8",
                                                "4.0", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
    for (const std::string& label : labels)
        EXPECT_TRUE(IsRoundNumber(label)) << label;
    for (std::size_t i = 0; i < parts.Texts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.Texts.size(); ++j)
            EXPECT_FALSE(parts.Texts[i].Box.intersects(parts.Texts[j].Box))
                << parts.Texts[i].Text << " and " << parts.Texts[j].Text;
}

TEST(ExplorePictureStyle, TheSvgDocumentOpensAndHoldsWhatThePngShows) {
    const PictureSupport support(true);
    std::string svg;
    PictureStyle style;
    style.Axes = true;
    style.XName = "a";
    style.YName = "b";
    style.Svg = &svg;
    const std::vector<double> exponents = {-1.0, 0.5, std::nan(""), 0.0};
    const QImage picture =
        Decode(PlanePicture(400, 300, UnitSquare, 2, 2, exponents, PlaneMeasure::Lyapunov, style));
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 400, 300));
    const SvgParts parts = ReadSvg(svg);
    ASSERT_TRUE(parts.WellFormed);
    // The cells as one image under the shapes; a line for each line the PNG has: the frame's
    // four, the ticks of a (0, 0.5, 1), of b (0 to 1 by 0.2) and of the colour scale (-1 to 1
    // by 0.5), the scale's outline and the outline of the entry "undefined".
    EXPECT_EQ(parts.Elements.at("image"), 1);
    EXPECT_EQ(parts.Elements.at("polyline"), 4 + 3 + 6 + 5 + 4 + 4);
    // And a text for each text: the ticks' labels, the names, the entry.
    EXPECT_EQ(parts.Elements.at("text"), 3 + 6 + 5 + 2 + 1);
    std::vector<std::string> texts;
    for (const SvgText& text : parts.Texts) {
        texts.push_back(text.Text);
        EXPECT_TRUE(Inked(picture, text.Box)) << text.Text;
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "undefined"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "a"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "b"), 1);
    // The picture that the document draws has the PNG's size and, at a cell's middle, its
    // colour.
    QImage drawn(400, 300, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    for (const QPoint at : {QPoint(100, 200), QPoint(250, 80)})
        EXPECT_EQ(drawn.pixel(at), picture.pixel(at)) << at.x() << "," << at.y();
}
#endif

TEST(ExplorePictureStyle, AskingForTheSvgLeavesThePngAsItWas) {
    const PictureSupport support(true);
    std::string svg;
    PictureStyle style;
    style.Svg = &svg;
    EXPECT_EQ(Orbit(style), Orbit({}));
    EXPECT_EQ(svg.empty(), !SvgPicturesAvailable());
}

// The colour of the plane's cells: the 2 x 2 cells of values, in a 300 x 200 picture without
// axes (the plot the plot window's, 10..200 across, 10..190 down).
std::vector<QRgb> CellColours(const std::vector<double>& values, PlaneMeasure measure,
                              const PictureStyle& style) {
    const QImage picture = Decode(PlanePicture(300, 200, UnitSquare, 2, 2, values, measure, style));
    return {picture.pixel(70, 150), picture.pixel(140, 150), picture.pixel(70, 50),
            picture.pixel(140, 50)};
}

TEST(ExplorePictureStyle, TheColourRangeAndMapSetTheCellsColours) {
    const PictureSupport support(true);
    const std::vector<double> exponents = {-1.0, 0.5, std::nan(""), 0.0};
    struct Case {
        std::optional<ColorMap> Map;
        std::optional<std::pair<double, double>> Range;
        std::vector<QRgb> Colours;
    };
    const std::vector<Case> cases = {
        // Diverging about 0 without a range, over the largest magnitude: -1 at the blue end,
        // 0.5 halfway from white to red (between the samples 4 and 5 of 7), undefined black.
        {ColorMap::Diverging,
         std::nullopt,
         {qRgb(33, 102, 172), qRgb(246, 179, 149), qRgb(0, 0, 0), qRgb(247, 247, 247)}},
        // -0.5:0.5, the map of exponents by default once the style is asked for: 0.5 reaches
        // the red end; -1, beyond the range, stays at the blue end.
        {std::nullopt,
         std::pair{-0.5, 0.5},
         {qRgb(33, 102, 172), qRgb(178, 24, 43), qRgb(0, 0, 0), qRgb(247, 247, 247)}},
        // 0:1 on viridis: 0.5 at its middle sample, undefined white.
        {ColorMap::Viridis,
         std::pair{0.0, 1.0},
         {qRgb(68, 1, 84), qRgb(38, 130, 142), qRgb(255, 255, 255), qRgb(68, 1, 84)}},
        // 0:1 on grey: from white to black; undefined vermilion.
        {ColorMap::Grey,
         std::pair{0.0, 1.0},
         {qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(213, 94, 0), qRgb(255, 255, 255)}},
    };
    for (const Case& c : cases) {
        PictureStyle style;
        style.Map = c.Map;
        style.ColorRange = c.Range;
        EXPECT_EQ(CellColours(exponents, PlaneMeasure::Lyapunov, style), c.Colours);
    }
    // Escape steps on a log scale: 1:100 puts 10 at the middle of cividis; never escaping (0)
    // is the map's colour for no value.
    PictureStyle escape;
    escape.ColorRange = std::pair{1.0, 100.0};
    EXPECT_EQ(CellColours({1, 10, 0, 1000}, PlaneMeasure::Escape, escape),
              (std::vector<QRgb>{qRgb(0, 34, 78), qRgb(124, 123, 120), qRgb(255, 255, 255),
                                 qRgb(254, 232, 56)}));
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExplorePictureStyle, TheCommandWritesTheSvgBesideThePngAndTheStyleOnlyWhenAsked) {
    const PictureSupport support(true);
    const test::ToolDir dir;
    if (!SvgPicturesAvailable()) {
        const test::ToolResult refused =
            dir.Explore({"cobweb", "--svg", "c.svg", "--values", "logistic.val", "logistic.frm"});
        EXPECT_EQ(refused.Status, 64);
        EXPECT_EQ(refused.Err.substr(0, refused.Err.find('\n')),
                  "zorv-explore: option --svg is not available in this build (it needs Qt's Svg "
                  "module)");
        return;
    }
    const std::vector<std::string> plane = {"plane",      "--vary",    "a=1:1.4:20", "--vary",
                                            "b=0:0.3:15", "--measure", "lyapunov",   "--steps",
                                            "200",        "--values",  "henon.val",  "--quiet"};
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> words = plane;
        words.insert(words.end(), more.begin(), more.end());
        words.push_back("henon.frm");
        return dir.Explore(words);
    };
    ASSERT_EQ(run({"--png", "plain.png"}).Status, 0);
    ASSERT_EQ(run({"--png", "svg.png", "--svg", "svg.svg"}).Status, 0);
    const test::ToolResult styled =
        run({"--png", "axes.png", "--svg", "axes.svg", "--axes", "--color-range", "-0.5:0.5"});
    ASSERT_EQ(styled.Status, 0) << styled.Err;
    EXPECT_EQ(styled.Err, "");
    // --svg alone leaves the PNG as it was; the style changes it.
    EXPECT_EQ(FileBytes(dir.Path / "svg.png"), FileBytes(dir.Path / "plain.png"));
    EXPECT_NE(FileBytes(dir.Path / "axes.png"), FileBytes(dir.Path / "plain.png"));
    const SvgParts parts = ReadSvg(FileBytes(dir.Path / "axes.svg"));
    ASSERT_TRUE(parts.WellFormed);
    std::vector<std::string> texts;
    for (const SvgText& text : parts.Texts)
        texts.push_back(text.Text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "a"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "b"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0.5"), 1); // the colour scale's top
    // Only the SVG: it is written alone.
    ASSERT_EQ(run({"--svg", "alone.svg", "--axes"}).Status, 0);
    EXPECT_EQ(FileBytes(dir.Path / "alone.svg").rfind("<?xml", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "alone.png"));
}

TEST(ExplorePictureStyle, ColourMapsHaveTheirNames) {
    EXPECT_EQ(ColorMapNamed("diverging"), ColorMap::Diverging);
    EXPECT_EQ(ColorMapNamed("viridis"), ColorMap::Viridis);
    EXPECT_EQ(ColorMapNamed("cividis"), ColorMap::Cividis);
    EXPECT_EQ(ColorMapNamed("grey"), ColorMap::Grey);
    EXPECT_EQ(ColorMapNamed("rainbow"), std::nullopt);
}

} // namespace
} // namespace zorv

#endif
