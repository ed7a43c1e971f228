/*
 * Opens libX11 at run time and uses it to prepare the X side for JUCE. One function interns
 * window-manager atoms on a display connection that stays open for the process. The other installs
 * an error handler that ignores every X error. Each returns without effect when the library or a
 * symbol it needs is missing.
 */
#include "WindowManagerAtoms.h"

#include <dlfcn.h>
#include <initializer_list>

void createWindowManagerAtoms()
{
    // libX11 is loaded the way JUCE loads it, so nothing more needs linking.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // Kept for the life of the process, so that the server keeps the atoms.
    static void* const keptDisplay = openDisplay (nullptr);
    if (auto* display = keptDisplay)
        for (const auto* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                 "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
            internAtom (display, name, 0);
}

namespace
{
int ignoreError (void*, void*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    // Every X error from then on reaches ignoreError in place of the default handler.
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler (ignoreError);
}
