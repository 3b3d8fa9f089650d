// The about box: its lines, the figures of this system and the version string.

#include "views/AboutDlg.h"
#include "AppTestSupport.h"
#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"
#include "platform/SystemFigures.h"
#include "views/VersionString.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The GDI figure comes before the user figure in SystemFigures, but after it in Case, so 12 and 57
// swap places in the expected texts. Memory is given in bytes and cut down to whole units of 1024:
// 2 * 1024 + 100 gives "2 K" and 1023 gives "0 K". An empty name or a missing figure shows as a
// question mark, with the unit kept.
TEST(AboutDlg, ReportsTheFiguresInWholeUnits) {
    struct Case {
        SystemFigures Figures;
        QString Mode, User, Gdi, Memory;
    };
    const Case cases[] = {
        {{"Linux 6.1.0", 2 * 1024 + 100, 12, 57}, "Linux 6.1.0", "57 %", "12 %", "2 K"},
        {{"Linux 6.1.0", 1023, 0, 100}, "Linux 6.1.0", "100 %", "0 %", "0 K"},
        {{"", std::nullopt, std::nullopt, std::nullopt}, "?", "? %", "? %", "? K"},
    };
    for (const Case& c : cases) {
        const AboutReport report = ReportTexts(c.Figures);
        EXPECT_EQ(report.Mode, c.Mode);
        EXPECT_EQ(report.UserResources, c.User);
        EXPECT_EQ(report.GdiResources, c.Gdi);
        EXPECT_EQ(report.FreeMemory, c.Memory);
    }
}

TEST(AboutDlg, ShowsTheVersionAndTheFiguresOfThisSystem) {
    AboutDlg dialog(nullptr, "0.01", EngineKind::Compiled);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "О системе");
    EXPECT_EQ(dialog.ControlText(AboutDlg::VersionId), "Version 0.01");
    EXPECT_EQ(dialog.ControlText(AboutDlg::EngineId), "Engine: compiled");
    // The system name can be read a second time and compared. Free memory and the two percentages
    // may change between two readings, so those are matched only by their form, which still rules
    // out "? K" and "? %".
    EXPECT_EQ(dialog.ControlText(AboutDlg::ModeId), ReadSystemFigures().SystemName);
    const QRegularExpression memory("^[0-9]+ K$");
    const QRegularExpression percent("^[0-9]+ %$");
    EXPECT_TRUE(memory.match(dialog.ControlText(AboutDlg::FreeMemoryId)).hasMatch());
    EXPECT_TRUE(percent.match(dialog.ControlText(AboutDlg::UserResourcesId)).hasMatch());
    EXPECT_TRUE(percent.match(dialog.ControlText(AboutDlg::GdiResourcesId)).hasMatch());
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"ZORV II", "User Resources", "GDI Resources", "Free memory"})
        EXPECT_TRUE(labels.contains(text)) << text;
}

TEST(AboutDlg, TheFreeMemoryLabelIsWideEnoughForItsFigure) {
    AboutDlg dialog(nullptr, "0.01", EngineKind::Compiled);
    dialog.show();
    QLabel* label = dialog.Label(AboutDlg::FreeMemoryId);
    ASSERT_NE(label, nullptr);
    // The right edge is noted before any figure is set. A longer figure has to widen the label to
    // the left, and x() must stay at 0 or above so that it does not run out of its parent.
    const int right = label->geometry().right();
    for (const char* figure : {"12 K", "24146512 K", "2147483647 K"}) {
        const QString text = figure;
        dialog.ShowFreeMemory(text);
        EXPECT_EQ(label->text(), text);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << figure;
        EXPECT_EQ(label->geometry().right(), right) << figure;
        EXPECT_GE(label->x(), 0);
    }
}

// The columns and rows of a grabbed widget where its text is drawn (darker than the
// background).
QRect InkOf(const QImage& image) {
    // The top left pixel stands for the background, so the text must leave that corner free. On
    // white, of gray 255, a pixel counts as ink only below 191, which leaves out the faint edges
    // of smoothed letters.
    const QRgb background = image.pixel(0, 0);
    // Starts null and grows to the rectangle around each dark pixel; with no ink it stays null, of
    // width 0.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) + 64 < qGray(background))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(AboutDlg, TheFreeMemoryFigureIsDrawnWholeOnOneLine) {
    AboutDlg dialog(nullptr, "0.01", EngineKind::Compiled);
    dialog.show();
    QLabel* label = dialog.Label(AboutDlg::FreeMemoryId);
    ASSERT_NE(label, nullptr);
    for (const char* figure : {"12 K", "24146512 K", "2147483647 K"}) {
        const QString text = figure;
        dialog.ShowFreeMemory(text);
        // Grabs the label as it is really painted, so text that is cut off comes out narrower than
        // the reference, and text that wraps comes out taller.
        const QRect drawn = InkOf(label->grab().toImage());
        // The text alone, on one line, in the label's font.
        QImage alone(label->fontMetrics().horizontalAdvance(text) + 20,
                     label->fontMetrics().height() + 10, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before InkOf takes its corner as
        // the background.
        alone.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before
            // InkOf reads it.
            QPainter painter(&alone);
            painter.setFont(label->font());
            // drawText places the baseline, not the top, so the ascent is added to the margin of
            // 5.
            painter.drawText(10, 5 + label->fontMetrics().ascent(), text);
        }
        const QRect whole = InkOf(alone);
        // Only the sizes are compared, because the text sits at different offsets in the two
        // images.
        EXPECT_EQ(drawn.width(), whole.width()) << figure;
        EXPECT_EQ(drawn.height(), whole.height()) << figure;
    }
}

TEST(AboutDlg, EscapeClosesItLikeOk) {
    AboutDlg dialog(nullptr, "0.01", EngineKind::Compiled);
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent handles the key before it returns, so the dialog can be checked at once.
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IdCancel);
}

TEST(VersionString, IsTheMajorNumberAndTwoDigitsOfTheMinor) {
    EXPECT_EQ(MakeVersionString(0, 1), "0.01");
    EXPECT_EQ(MakeVersionString(0, 12), "0.12");
    // Four characters hold for a major number of one digit and a minor number of at most two, as
    // in "0.01".
    EXPECT_EQ(MakeVersionString(MajorVersion, MinorVersion).size(), 4u);
}

// The text of a control of the about box the main window's About command opens.
QString AboutBoxText(AppFixture& app, int control) {
    QString shown;
    // The timer is set before the command because the box is modal: it fires in the box's own
    // event loop, while MenuCommand is still waiting. That is also why capturing shown by
    // reference works.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->ControlText(control);
        // Closes the box once its text is read; without this MenuCommand would not return.
        dialog->Command(IdOk);
    });
    app.Window->MenuCommand(1014);
    return shown;
}

TEST(VersionString, IsSetByTheMainWindowAndShownByTheBannerAndTheAboutBox) {
    // Building the fixture makes the main window, which has to set the version string before the
    // checks below read it.
    AppFixture app;
    EXPECT_EQ(VersionString(), "0.01");
    EXPECT_EQ(app.Window->GetBannerText(), "Zorv MS Windows version 0.01");
    EXPECT_EQ(AboutBoxText(app, AboutDlg::VersionId), "Version 0.01");
}

// Without a model the box names the engine new models get; with one, the engine that model
// runs.
TEST(AboutDlg, NamesTheEngineOfTheLoadedModel) {
    const auto engineShown = [](AppFixture& app) { return AboutBoxText(app, AboutDlg::EngineId); };
    // Builds a new main window for each engine asked for and loads no model, so the box has only
    // the options to go by.
    const auto shownFor = [&](std::optional<EngineKind> engine) {
        AppFixture app([engine] {
            return std::make_unique<MainWindow>(EngineOptions{engine, {}});
        });
        return engineShown(app);
    };
    const auto named = [](EngineKind engine) {
        return "Engine: " + QString::fromLatin1(EngineKindName(engine));
    };
    EXPECT_EQ(shownFor(std::nullopt), named(FastestEngine()));
    // The expected name goes through EngineThatRuns, since the box names the engine that runs,
    // which need not be the one asked for.
    EXPECT_EQ(shownFor(EngineKind::Jit), named(EngineThatRuns(EngineKind::Jit)));
    EXPECT_EQ(shownFor(EngineKind::Compiled), "Engine: compiled");
    AppFixture app([] {
        return std::make_unique<MainWindow>(EngineOptions{EngineKind::Reference, {}});
    });
    app.LoadPredPrey();
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_EQ(engineShown(app), "Engine: reference");
    // The window's options still say Reference here, so the new name can only come from the model
    // itself.
    app.Window->Model->SelectEngine(EngineKind::Compiled);
    EXPECT_EQ(engineShown(app), "Engine: compiled");
}

} // namespace
} // namespace zorv::test
