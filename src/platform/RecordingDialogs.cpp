/*
 * Puts itself in force as the program's dialogs for its lifetime, storing each request before
 * answering it from a queue. Since each object restores the dialogs it found, nested ones must be
 * destroyed in the reverse order of their construction.
 */
#include "platform/RecordingDialogs.h"

namespace zorv {

RecordingDialogs::RecordingDialogs() : Previous(InstalledDialogs()) {
    InstallDialogs(this);
}

RecordingDialogs::~RecordingDialogs() {
    InstallDialogs(Previous);
}

BoxAnswer RecordingDialogs::ShowMessage(const MessageBoxRequest& request) {
    Messages.push_back(request);
    // An OK box takes nothing from Answers, so queued answers wait for the Yes/No boxes.
    if (request.Buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    if (Answers.empty())
        return DefaultAnswer;
    const BoxAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

namespace {

// Written so that the compiler sees every name initialised (an optional copied out of the
// queue draws a false warning).
std::optional<QString> NextFile(std::deque<std::optional<QString>>& files) {
    if (files.empty())
        return std::nullopt;
    // A queued entry without a value stands for a cancelled dialog. It is used up like a name,
    // whereas an empty queue also cancels but stays as it is.
    const bool chosen = files.front().has_value();
    const QString name = chosen ? *files.front() : QString();
    files.pop_front();
    if (!chosen)
        return std::nullopt;
    return name;
}

} // namespace

std::optional<QString> RecordingDialogs::ChooseOpenFile(const OpenFileRequest& request) {
    FileRequests.push_back(request);
    return NextFile(Files);
}

std::optional<QString> RecordingDialogs::ChooseSaveFile(const SaveFileRequest& request) {
    SaveRequests.push_back(request);
    return NextFile(SaveFiles);
}

QStringList RecordingDialogs::MessageTexts() const {
    QStringList texts;
    for (const MessageBoxRequest& message : Messages)
        texts << message.Text;
    return texts;
}

// Forgets what was recorded; the queued answers and DefaultAnswer stay.
void RecordingDialogs::Clear() {
    Messages.clear();
    FileRequests.clear();
    SaveRequests.clear();
}

} // namespace zorv
