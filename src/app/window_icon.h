// The program's icon on its windows, every size of it.
//
// On X11 a window's icon is one property of the window (_NET_WM_ICON): for
// each picture its width, its height and its pixels as 0xAARRGGBB words.
// The program keeps exactly that data, made at build time, in its resource
// and sends it from where it lies: going through QIcon, Qt would copy the
// 360 KB three times at start-up for each window it gives an icon. Elsewhere
// (Wayland) the icon goes to Qt as usual.
#pragma once

#include <QByteArrayView>
#include <QIcon>

class QWidget;

namespace roots::app {

// Asks the window system, without waiting for the answer, for what giving a
// window its icon will need. Once the application exists, before any window.
void PrepareWindowIcon();

// Gives a top-level window the icon, once its native window exists and
// before it is shown. (Its winId() would create it, but for a window with
// a parent, such as a dialog, also native windows for all the parent's
// controls.)
void GiveWindowIcon(QWidget& window);

// The longest prefix of the icon property's data that is whole pictures and
// fits in maxWords 32-bit words: the pictures up to the first that would
// not fit or is malformed (cut short, or empty). For pictures of 3, 6 and 11
// words: maxWords 20 gives all three, 19 the first two, 2 none.
QByteArrayView IconPropertyPrefix(QByteArrayView data, quint64 maxWords);

// Every picture of the property's data as one QIcon.
QIcon IconFromPropertyData(QByteArrayView data);

}  // namespace roots::app
