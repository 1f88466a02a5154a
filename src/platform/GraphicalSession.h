#pragma once

#include <QProcessEnvironment>

// Whether a window can be shown at all: Qt aborts when it finds no display to connect to.
namespace GraphicalSession {

// A display of X11 or Wayland is named, or Qt is told to use a platform that needs none.
bool available(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The one line said on standard error when there is none.
QString missingText();

} // namespace GraphicalSession
