// Qt's platform connection: which window systems are tried, what happens when
// none can be reached, and what happens when the one in use goes away.
//
// Qt reports both through its message handler (a fatal message when no
// platform can be created, a warning when the display connection breaks)
// and would then abort or exit with 1. The program instead says in one line
// that there is no display and exits with 1, and treats the display going
// away, which is how a session ends when its server stops, as an ordinary
// end with 0.
#pragma once

#include <QByteArray>
#include <QString>

namespace roots::app {

// The platforms Qt tries in turn when the environment names none
// (QT_QPA_PLATFORM), from the session's variables: X11 where DISPLAY is set,
// Wayland where WAYLAND_DISPLAY is, X11 first when both are.
//   DISPLAY and WAYLAND_DISPLAY -> "xcb;wayland"   WAYLAND_DISPLAY only -> "wayland"
//   DISPLAY only, or neither    -> "xcb"
QByteArray PreferredPlatforms();

// Sets QT_QPA_PLATFORM to PreferredPlatforms() unless the user named one.
void ChoosePlatforms();

// The one line printed when no display can be reached, without "roots: ".
//   no display: cannot connect to X11 (DISPLAY is not set) or Wayland (WAYLAND_DISPLAY is not set)
QString NoDisplayLine();

// Whether a message from Qt says that the display connection is gone.
bool IsDisplayConnectionLost(const QString& message);

// Installs the handler before the application object is created. Until
// PlatformConnected() the messages Qt writes while it tries the platforms are
// held back; a fatal one means no platform could be connected.
void InstallPlatformMessageHandler();

// The application object exists: the held-back messages that are not about
// choosing the platform are written now.
void PlatformConnected();

}  // namespace roots::app
