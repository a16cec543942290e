/*
 * Turns an executable's path into a title and keeps the current title in one process-wide string,
 * empty until set.
 */
#include "app/application_title.h"

#include <unistd.h>

#include <array>

namespace roots::app {

QString ApplicationTitleFromPath(const QString& executablePath) {
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole text.
    QString name = executablePath.sliced(executablePath.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    // The first character keeps its case; a surrogate pair counts as one.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.first(first) + name.sliced(first).toLower();
}

namespace {
QString& StoredTitle() {
    static QString title;
    return title;
}
}  // namespace

void SetApplicationTitle(const QString& title) { StoredTitle() = title; }

const QString& ApplicationTitle() { return StoredTitle(); }

QString ExecutablePath() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently, so a length of 4096 may mean a truncated one and counts
    // as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return QString::fromLocal8Bit(buffer.data(), static_cast<qsizetype>(length));
}

}  // namespace roots::app
