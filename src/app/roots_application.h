// The application object: title, window font, Qt's own Russian texts,
// the error display and the refresh of the regional settings when Qt reports
// that the locale changed.
#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>
#include <QWidget>

namespace roots::app {

class RootsApplication : public QApplication {
    Q_OBJECT

public:
    // title: the application title (ApplicationTitleFromPath). It is the
    // application's name, which Qt also reports as its display name; a display
    // name of its own would be appended to every window title.
    RootsApplication(int& argc, char** argv, const QString& title);

    // Gives the main window its icon, shows it and makes it the active one,
    // which puts the focus into its first control (also where no window
    // manager activates new windows).
    static void ShowMainWindow(QWidget& window);

protected:
    bool event(QEvent* event) override;

private:
    // The texts Qt draws itself (context menus, shortcuts, dialog buttons) in
    // Russian, as the window is; absent translations leave them English.
    QTranslator qtTexts_;
};

}  // namespace roots::app
