#pragma once

// JUCE 7.0.5 sets and reads window properties through atoms that only a window manager creates
// (WM_PROTOCOLS, WM_STATE, ...); on an X server without one (a virtual display, as in CI) those
// requests fail and Xlib ends the process as soon as a window is opened. Creating the atoms
// before JUCE first connects avoids that. The connection stays open until the process exits, because the
// server forgets its atoms when its last client leaves. Does nothing without a display.
void createWindowManagerAtoms();

// Outside a JUCE application (tests, tools) JUCE leaves Xlib's default error handler in place,
// which ends the process on any X error, including the harmless ones caused by another
// client's window vanishing while it is being looked at. This installs a handler that ignores
// them, as JUCE's own does inside an application. Does nothing without libX11.
void ignoreXErrors();
