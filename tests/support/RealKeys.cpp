/*
 * Opens its own connection to the default X display on each call and closes it before returning,
 * so nothing is kept between calls; the key goes through the XTest extension as one press and one
 * release.
 */
#include "RealKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace RealKeys
{
bool type (const char* keySymbolName)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto keySymbol = XStringToKeysym (keySymbolName);
    const auto keyCode = keySymbol != NoSymbol ? XKeysymToKeycode (display, keySymbol) : 0;
    const auto typed = keyCode != 0 && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);

    if (typed)
    {
        XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
        XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
        // XSync waits until the server has handled both fake events, so they reach the server
        // before the display is closed.
        XSync (display, False);
    }

    XCloseDisplay (display);
    return typed;
}
} // namespace RealKeys
