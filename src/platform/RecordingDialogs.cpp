/*
 * Records each request before answering it, so a call is on record even when its queue is empty.
 * Each object remembers the installation it found, so nested objects must be destroyed in reverse
 * order of construction.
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
    // An OK box takes nothing from Answers; only Yes/No boxes use up entries.
    if (request.Buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    if (Answers.empty())
        return DefaultAnswer;
    const BoxAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

std::optional<QString> RecordingDialogs::ChooseOpenFile(const OpenFileRequest& request) {
    FileRequests.push_back(request);
    if (Files.empty())
        return std::nullopt;
    // A queued nullopt is a cancel and is used up like a name.
    const bool chosen = Files.front().has_value();
    const QString name = chosen ? *Files.front() : QString();
    Files.pop_front();
    if (!chosen)
        return std::nullopt;
    return name;
}

QStringList RecordingDialogs::MessageTexts() const {
    QStringList texts;
    for (const MessageBoxRequest& message : Messages)
        texts << message.Text;
    return texts;
}

void RecordingDialogs::Clear() {
    Messages.clear();
    FileRequests.clear();
}

} // namespace zorv
