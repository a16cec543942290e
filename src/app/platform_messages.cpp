#include "app/platform_messages.h"

#include <QList>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <unistd.h>

namespace roots::app {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QByteArray userPlatform;  // QT_QPA_PLATFORM as the user set it
std::atomic<bool> connecting = true;
QList<HeldMessage>* held = nullptr;
// Qt may write from its own threads (D-Bus) while the platform connects.
std::mutex heldMutex;

QString Variable(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QStringLiteral("%1 is not set").arg(QLatin1String(name))
                           : QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(value));
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (connecting) {
        if (type == QtFatalMsg) {
            // Qt could create no platform; it would abort with a page of advice.
            std::fprintf(stderr, "roots: %s\n", NoDisplayLine().toLocal8Bit().constData());
            std::fflush(stderr);
            _exit(1);
        }
        const std::lock_guard lock(heldMutex);
        if (held == nullptr) held = new QList<HeldMessage>;
        held->append({type, QByteArray(context.category != nullptr ? context.category : ""), message});
        return;
    }
    if (IsDisplayConnectionLost(message)) {
        // The session's display is gone; Qt would end the process with 1.
        std::fflush(nullptr);
        _exit(0);
    }
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

QByteArray PreferredPlatforms() {
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Without WAYLAND_DISPLAY the Wayland library would look for a default
    // socket and complain on standard error where there is none.
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (x11 && wayland) return QByteArrayLiteral("xcb;wayland");
    return wayland ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
}

void ChoosePlatforms() {
    userPlatform = qgetenv("QT_QPA_PLATFORM");
    if (userPlatform.isEmpty()) qputenv("QT_QPA_PLATFORM", PreferredPlatforms());
}

QString NoDisplayLine() {
    const QByteArray platform = userPlatform;
    if (!platform.isEmpty()) {
        return QStringLiteral("no display: Qt cannot connect with the platform \"%1\" (QT_QPA_PLATFORM)")
            .arg(QString::fromLocal8Bit(platform));
    }
    return QStringLiteral("no display: cannot connect to X11 (%1) or Wayland (%2)")
        .arg(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"));
}

bool IsDisplayConnectionLost(const QString& message) {
    // "The X11 connection broke (error 1). Did the X11 server die?",
    // "The Wayland connection broke. Did the Wayland compositor die?"
    return message.startsWith(u"The X11 connection broke") || message.startsWith(u"The Wayland connection broke");
}

void InstallPlatformMessageHandler() {
    connecting = true;
    previousHandler = qInstallMessageHandler(Handle);
}

void PlatformConnected() {
    QList<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        connecting = false;
        if (held == nullptr) return;
        messages = std::move(*held);
        delete held;
        held = nullptr;
    }
    for (const HeldMessage& message : messages) {
        // The platforms tried before the one that connected are no news.
        if (message.category.startsWith("qt.qpa.")) continue;
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (previousHandler != nullptr) previousHandler(message.type, context, message.text);
    }
}

}  // namespace roots::app
