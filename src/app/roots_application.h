// The application object: title, icon, error display and the refresh of the
// regional settings when Qt reports that the locale changed.
#pragma once

#include <QApplication>
#include <QString>

namespace roots::app {

class RootsApplication : public QApplication {
    Q_OBJECT

public:
    // title: the application title (ApplicationTitleFromPath). It is the
    // application's name, which Qt also reports as its display name; a display
    // name of its own would be appended to every window title.
    RootsApplication(int& argc, char** argv, const QString& title);

protected:
    bool event(QEvent* event) override;
};

}  // namespace roots::app
