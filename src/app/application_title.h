// The application title: the executable's file name after the last "/", cut
// at its first ".", every character after the first lower-cased. It titles
// every error box and is the application's name.
//
//   "/usr/bin/roots"         -> "roots"     (the first character keeps its case)
//   "/opt/ROOTS.EXE"         -> "Roots"
//   "/home/u/calc.old.bin"   -> "calc"
//   "/srv/ÉTUDE"             -> "Étude"
//   "/tmp/.hidden"           -> ""
#pragma once

#include <QString>

namespace roots::app {

QString ApplicationTitleFromPath(const QString& executablePath);

// The title of this run, set once at start-up. Empty is a valid title: the
// error boxes are then untitled, not named after the file.
void SetApplicationTitle(const QString& title);
const QString& ApplicationTitle();

// The path of the running executable as /proc/self/exe names it; empty when
// it cannot be read.
QString ExecutablePath();

}  // namespace roots::app
