// The end of the user's session. On Linux the session manager, or systemd
// when the session's processes are stopped, announces it with SIGTERM; a
// closed terminal, or the end of the session that started the program,
// with SIGHUP. The program then ends its event loop at once and exits with
// 0, as for any other ordinary end, instead of being killed by the signal.
#pragma once

#include <QCoreApplication>

namespace roots::app {

// From now on SIGTERM and SIGHUP quit application's event loop.
void QuitOnSessionEnd(QCoreApplication& application);

}  // namespace roots::app
