/*
 * Reads the running program's path from the kernel, turns a path into a title through the form
 * rule with Qt's lower-casing plugged in, and holds one title for the whole process.
 */
#include "app/application_title.h"

#include "form/rules.h"

#include <unistd.h>

#include <array>
#include <string>

namespace roots::app {

QString ApplicationTitleFromPath(const QString& executablePath) {
    const std::u16string title = form::ApplicationTitleFromPath(
        std::u16string_view(reinterpret_cast<const char16_t*>(executablePath.utf16()),
                            static_cast<std::size_t>(executablePath.size())),
        u'/', [](std::u16string& rest) {
            // Qt's full Unicode lower-casing, as for any text the user sees.
            rest = QString::fromStdU16String(rest).toLower().toStdU16String();
        });
    return QString::fromStdU16String(title);
}

namespace {
// Constructed on first use, so setter and getter share one string whatever the order of static
// initialisation.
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
    // readlink cuts a long target without an error, so 4096 bytes may be a partial path and count
    // as failure; 4095 is the longest accepted.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return QString::fromLocal8Bit(buffer.data(), static_cast<qsizetype>(length));
}

}  // namespace roots::app
