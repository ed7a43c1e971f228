#pragma once

// JUCE 7.0.5 sets and reads window properties through atoms that only a window manager creates
// (WM_PROTOCOLS, WM_STATE, ...); on an X server without one (a virtual display, as in CI) those
// requests fail and Xlib ends the process as soon as a window is opened. Creating the atoms
// before JUCE first connects avoids that. The connection stays open until the process exits, because the
// server forgets its atoms when its last client leaves. Does nothing without a display.
void createWindowManagerAtoms();
