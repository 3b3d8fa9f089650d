/*
 * Opens, creates and writes files for the commands, and builds the message texts for what goes
 * wrong. Writers go through a WholeFile: the text is written to its stream and takes effect at the
 * commit. Pictures are encoded to bytes first and then follow the same path as text. The save
 * functions show no box themselves but return the text for one, and an empty optional means
 * success.
 */
#include "app/ModelFiles.h"

#include "platform/paint/PngBytes.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zorv {

namespace {

// errno is what the failed open(2) left; a stream that failed for another reason leaves 0.
QString FailureReason(int error) {
    if (error == 0)
        return QStringLiteral("the system refused it");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool OpenForReading(std::ifstream& file, const QString& name, QString& reason) {
    // A failing open need not set errno, so an old value is cleared first; otherwise the reason
    // could come from an unrelated earlier call.
    errno = 0;
    file.open(QFile::encodeName(name).toStdString(), std::ios::in | std::ios::binary);
    if (file.is_open())
        return true;
    reason = FailureReason(errno);
    return false;
}

bool CreateForWriting(WholeFile& file, const QString& name, QString& reason) {
    errno = 0;
    if (file.Open(QFile::encodeName(name).toStdString()))
        return true;
    reason = FailureReason(errno);
    return false;
}

std::optional<QString> SaveWholeFile(const QString& name, const std::string& text) {
    WholeFile file;
    QString reason;
    if (!CreateForWriting(file, name, reason))
        return CannotCreateText(name, reason);
    file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    // The write is not checked on its own; the result of the commit decides whether the save
    // succeeded.
    if (!file.Commit())
        return CannotWriteText(name);
    return std::nullopt;
}

std::optional<QString> SaveWholePng(const QString& name, const QImage& picture) {
    // Encoding comes before any file is created, so a picture that cannot be encoded leaves an
    // existing file untouched.
    const std::optional<std::string> bytes = PngBytes(picture);
    if (!bytes)
        return CannotWriteText(name);
    return SaveWholeFile(name, *bytes);
}

bool IsSameFile(const QString& first, const QString& second) {
    // stat follows symbolic links, so a link and its target count as one file. If either name
    // cannot be looked up the answer is false, even for two equal names.
    struct stat a = {};
    struct stat b = {};
    return stat(QFile::encodeName(first).constData(), &a) == 0 &&
           stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

QString CannotOpenText(const QString& name, const QString& reason) {
    return QStringLiteral("Cannot open the file %1: %2").arg(name, reason);
}

QString CannotCreateText(const QString& name, const QString& reason) {
    return QStringLiteral("Cannot create the file %1: %2").arg(name, reason);
}

QString CannotReadText(const QString& name) {
    return QStringLiteral("Error while reading the file %1").arg(name);
}

QString CannotWriteText(const QString& name) {
    return QStringLiteral("Error while writing the file %1").arg(name);
}

} // namespace zorv
