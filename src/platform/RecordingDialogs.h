#pragma once
// User dialogs for tests: every message box and file dialog the program asks for is recorded
// with its text, caption, icon and buttons, and answered from queues the test fills.
// Construction installs it in place of Qt's dialogs, destruction puts back what was there.

#include "platform/UserDialogs.h"

#include <deque>
#include <vector>

namespace zorv {

class RecordingDialogs final : public UserDialogs {
public:
    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    BoxAnswer ShowMessage(const MessageBoxRequest& request) override;
    std::optional<QString> ChooseOpenFile(const OpenFileRequest& request) override;
    std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override;

    // Answers, used up in order. A Yes/No box without a queued answer gets DefaultAnswer; an
    // OK box always gets Ok; a file dialog without a queued answer is cancelled.
    std::deque<BoxAnswer> Answers;
    BoxAnswer DefaultAnswer = BoxAnswer::Yes;
    std::deque<std::optional<QString>> Files;
    std::deque<std::optional<QString>> SaveFiles; // the same for the dialogs that save

    std::vector<MessageBoxRequest> Messages;
    std::vector<OpenFileRequest> FileRequests;
    std::vector<SaveFileRequest> SaveRequests;

    // The texts of the boxes shown so far, in order.
    QStringList MessageTexts() const;
    void Clear();

private:
    UserDialogs* Previous;
};

} // namespace zorv
