#pragma once
// What the tests of the simulator's application share: dialogs that answer from a script and
// record what they were asked, model files in a temporary working directory, a child window
// that records the messages it is sent, and the main window between them.

#include "QtPrinters.h"
#include "app/MainWindow.h"
#include "platform/RecordingDialogs.h"
#include "platform/UserDialogs.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv::test {

// The platform's recording dialogs, with what was asked kept in one log in the order it was
// asked ("box: text | caption | icon", "file: title") and a hook called while a box is open.
class ScriptedDialogs final : public UserDialogs {
    RecordingDialogs Recording; // first: it installs itself before this does

public:
    std::vector<std::string> Log;
    // Called while a box is open, before it is answered.
    std::function<void(const MessageBoxRequest&)> WhileOpen;

    ScriptedDialogs()
        : Files(Recording.Files), SaveFiles(Recording.SaveFiles), Answers(Recording.Answers) {
        InstallDialogs(this);
    }
    ~ScriptedDialogs() override { InstallDialogs(nullptr); }

    // Files handed out by the file dialog in turn; nothing left (or nullopt): cancelled.
    std::deque<std::optional<QString>>& Files;
    // The same for the dialogs that save.
    std::deque<std::optional<QString>>& SaveFiles;
    // The answers to Yes/No questions in turn; none left: Yes.
    std::deque<BoxAnswer>& Answers;
    const std::vector<MessageBoxRequest>& Boxes() const { return Recording.Messages; }
    const std::vector<OpenFileRequest>& FileRequests() const { return Recording.FileRequests; }

    BoxAnswer ShowMessage(const MessageBoxRequest& request) override {
        Log.push_back("box: " + request.Text.toStdString() + " | " +
                      (request.Caption ? request.Caption->toStdString() : "<none>") + " | " +
                      IconName(request.Icon));
        if (WhileOpen)
            WhileOpen(request);
        return Recording.ShowMessage(request);
    }

    std::optional<QString> ChooseOpenFile(const OpenFileRequest& request) override {
        Log.push_back("file: " + request.Title.toStdString());
        return Recording.ChooseOpenFile(request);
    }

    std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override {
        Log.push_back("save: " + request.Title.toStdString());
        return Recording.ChooseSaveFile(request);
    }

    // What was asked so far, and forgets it.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log = std::move(Log);
        Log.clear();
        Recording.Clear();
        return log;
    }

private:
    static std::string IconName(BoxIcon icon) {
        switch (icon) {
        case BoxIcon::Information:
            return "information";
        case BoxIcon::Exclamation:
            return "exclamation";
        case BoxIcon::Stop:
            return "stop";
        case BoxIcon::Question:
            return "question";
        case BoxIcon::None:
            break;
        }
        return "none";
    }
};

// An MDI child that records the private messages and closes on UM_CLOSE, as a plot does.
class ProbeChild : public QWidget {
public:
    std::vector<int> Messages;

protected:
    bool event(QEvent* event) override {
        if (event->type() != MessageEvent::EventType())
            return QWidget::event(event);
        const int message = static_cast<MessageEvent*>(event)->Message;
        Messages.push_back(message);
        if (message == UM_CLOSE)
            parentWidget()->close();
        return true;
    }
};

// The predator and prey model and its files.
inline const char* const PredPreyFormulas = "dX/dt= a*X - b*X*Y;\n"
                                            "dY/dt= -c*Y + d*X*Y;\n";
inline const char* const PredPreyValues = "X = 10\nY = 5\na = 1.1\nb = 0.4\nc = 0.4\n"
                                          "d = 0.1\nt = 0\n";

class AppFixture {
public:
    QTemporaryDir Directory;
    QString OldDirectory = QDir::currentPath();
    ScriptedDialogs Dialogs;
    std::unique_ptr<MainWindow> Window;

    // makeWindow lets a test put in a main window of its own making.
    explicit AppFixture(std::function<std::unique_ptr<MainWindow>()> makeWindow = nullptr) {
        QDir::setCurrent(Directory.path());
        Window = makeWindow ? makeWindow() : std::make_unique<MainWindow>();
        Window->resize(800, 600);
        Window->show();
    }
    ~AppFixture() {
        Window.reset();
        Flush();
        QDir::setCurrent(OldDirectory);
    }

    // Writes a file into the working directory and gives its full name.
    QString Write(const QString& name, const std::string& content) const {
        const QString path = Directory.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path;
    }

    // Carries out a command that asks for a file, handing out that file.
    void CommandWithFile(int id, const std::optional<QString>& file) {
        Dialogs.Files.push_back(file);
        Window->MenuCommand(id);
        Flush();
    }

    void Command(int id) {
        Window->MenuCommand(id);
        Flush();
    }

    // The predator and prey model with its initial values, ready to run.
    void LoadPredPrey(const std::string& values = PredPreyValues) {
        CommandWithFile(1012, Write("predprey.frm", PredPreyFormulas));
        CommandWithFile(1013, Write("predprey.val", values));
    }

    ProbeChild* AddProbe() {
        auto* probe = new ProbeChild;
        Window->AddMdiChild(probe);
        return probe;
    }

    // Deletes closed windows and delivers queued calls; timers do not fire.
    static void Flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace zorv::test
