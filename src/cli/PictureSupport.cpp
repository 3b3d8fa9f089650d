#include "cli/PictureSupport.h"

#ifdef ZORV_HAS_PICTURE
#include <QGuiApplication>

#include <cstdio>
#endif

namespace zorv {

#ifdef ZORV_HAS_PICTURE

namespace {

void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

bool PlotPicturesAvailable() {
    return true;
}

struct PictureSupport::Application {
    int Argc = 1;
    char Name[11] = "zorv-batch";
    char* Argv[2] = {Name, nullptr};
    QtMessageHandler PreviousHandler = nullptr;
    std::unique_ptr<QGuiApplication> Gui;
};

PictureSupport::PictureSupport(bool wanted) {
    if (!wanted || QCoreApplication::instance() != nullptr)
        return;
    App = std::make_unique<Application>();
    App->PreviousHandler = qInstallMessageHandler(KeepQtQuiet);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // never a display: this is a tool for shells
    App->Gui = std::make_unique<QGuiApplication>(App->Argc, App->Argv);
}

PictureSupport::~PictureSupport() {
    if (!App)
        return;
    App->Gui.reset();
    qInstallMessageHandler(App->PreviousHandler);
}

#else // a build without Qt draws no pictures; a tool that hands them over draws none itself

bool PlotPicturesAvailable() {
#ifdef ZORV_PICTURE_TOOL
    return true;
#else
    return false;
#endif
}

struct PictureSupport::Application {};
PictureSupport::PictureSupport(bool) {}
PictureSupport::~PictureSupport() = default;

#endif

} // namespace zorv
