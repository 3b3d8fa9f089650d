// The program's help pages: every link leads to a shipped page, the examples are files the
// readers accept, and the help commands open the right pages.

#include "AppTestSupport.h"
#include "files/BoundsReader.h"
#include "files/Cp1251.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "platform/HelpViewer.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sstream>

namespace zorv::test {
namespace {

const QStringList Pages = {"contents.html", "usinghelp.html", "formulas.html",
                           "files.html",    "commands.html",  "exploring.html",
                           "batch.html",    "explore.html",   "continuation.html"};

QString PageText(const QString& page) {
    QFile file(":/help/" + page);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The <pre> blocks of a page, as plain text.
std::vector<std::string> Examples(const QString& page) {
    std::vector<std::string> examples;
    const QRegularExpression pre("<pre>\\n?(.*?)</pre>",
                                 QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch& match : pre.globalMatch(PageText(page))) {
        QString text = match.captured(1);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        examples.push_back(text.toStdString());
    }
    return examples;
}

TEST(HelpPages, EveryLinkLeadsToAShippedPage) {
    const QRegularExpression link("href=\"([^\"#]+)");
    for (const QString& page : Pages) {
        ASSERT_TRUE(HelpViewer::PageExists(page)) << page.toStdString();
        for (const QRegularExpressionMatch& match : link.globalMatch(PageText(page)))
            EXPECT_TRUE(HelpViewer::PageExists(match.captured(1)))
                << page.toStdString() << " -> " << match.captured(1).toStdString();
    }
    for (const QString& page : Pages.mid(2))
        EXPECT_TRUE(PageText("contents.html").contains("href=\"" + page + "\""))
            << page.toStdString();
}

TEST(HelpPages, EveryPictureIsShipped) {
    const QRegularExpression picture("<img src=\"([^\"]+)");
    int pictures = 0;
    for (const QString& page : Pages)
        for (const QRegularExpressionMatch& match : picture.globalMatch(PageText(page))) {
            ++pictures;
            EXPECT_FALSE(QImage(":/help/" + match.captured(1)).isNull())
                << page.toStdString() << " -> " << match.captured(1).toStdString();
        }
    EXPECT_GE(pictures, 1); // the Henon attractor of the plot window's menu
}

TEST(HelpPages, TheFormulaPageNamesEveryFunction) {
    const QString text = PageText("formulas.html");
    for (const char* function : {"Abs(x)", "Sign(x)", "Sin(x)", "Cos(x)", "Tan(x)", "Arcsin(x)",
                                 "Arccos(x)", "Arctan(x)", "Ln(x)", "Exp(x)", "Sqrt(x)"})
        EXPECT_TRUE(text.contains(function)) << function;
    // and every function of the table, the one the readers and engines know.
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        const std::string_view name = Functions[number].Name;
        const QString call = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        EXPECT_TRUE(text.contains(call + "(x)")) << name;
    }
}

// The examples are files the program reads as the pages say.
TEST(HelpPages, TheExampleFilesAreRead) {
    const std::vector<std::string> examples = Examples("files.html");
    ASSERT_EQ(examples.size(), 4u); // formulas, parse log, initial values, bounds
    std::istringstream formulas(examples[0]);
    std::ostringstream log;
    const std::unique_ptr<FormulaSystem> model = ReadFormulaFile(formulas, log);
    ASSERT_NE(model, nullptr) << log.str();
    EXPECT_EQ(model->VarCount, 2);
    EXPECT_EQ(model->ConstCount, 4);

    // The log shown is the log of a file that begins with the wrong line.
    std::istringstream wrong("dX/dt= a*X + ;\ndY/dt= b*Y;\n");
    std::ostringstream wrongLog;
    EXPECT_EQ(ReadFormulaFile(wrong, wrongLog), nullptr);
    EXPECT_EQ(wrongLog.str().substr(0, Utf8ToCp1251(examples[1]).size()),
              Utf8ToCp1251(examples[1]));

    model->PrepareRunState();
    InitialState state;
    state.AttachModel(*model);
    std::istringstream values(examples[2]);
    EXPECT_TRUE(ReadInitialValues(state, values));
    EXPECT_TRUE(state.AllDefined());

    std::istringstream bounds(examples[3]);
    ReadBounds(state, bounds);
    EXPECT_EQ(model->RestrictionCount, 2);
    EXPECT_TRUE(model->StepLimitSet);
    EXPECT_EQ(model->StepLimit, 500);
}

// A blank before the "=" of a header is an error, so no example has one.
TEST(HelpPages, HeadersAreWrittenWithoutABlankBeforeTheEqualSign) {
    for (const QString& page : Pages)
        for (const std::string& example : Examples(page))
            EXPECT_EQ(example.find("/dt ="), std::string::npos) << page.toStdString();
}

TEST(HelpPages, F1OpensTheContentsAndUsingHelpItsPage) {
    AppFixture app;
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(app.Window.get(), &f1);
    ASSERT_NE(app.Window->Help(), nullptr);
    EXPECT_EQ(app.Window->Help()->CurrentPage(), "contents.html");
    app.Command(302);
    EXPECT_EQ(app.Window->Help()->CurrentPage(), "usinghelp.html");
}

} // namespace
} // namespace zorv::test
