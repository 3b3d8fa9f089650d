// The window tests share one application object, on the offscreen platform unless the
// environment names another.
#include "platform/AppSettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QtMessageHandler StandardHandler = nullptr;

// The offscreen platform says so whenever a window is raised or grabs the keyboard.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("This plugin does not support")) ||
        text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (StandardHandler != nullptr)
        StandardHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StandardHandler = qInstallMessageHandler(QuietPlatformNotes);
    QApplication application(argc, argv);
    // The remembered settings go to a file of the tests' own, never the user's.
    QTemporaryDir settings;
    zorv::UseSettingsFile(settings.filePath(QStringLiteral("zorv.ini")));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
