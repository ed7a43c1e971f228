#pragma once

// Keys typed through the X server the tests run on, as a keyboard would type them: the window
// with the input focus receives them with everything the server adds (the keys held, the key
// symbols), which a key handed to a window directly does not carry.
namespace RealKeys
{
// Presses and releases the key with this X key symbol name ("Menu", "Tab"); false when the
// display or its test extension is not available or the key is not on its keyboard.
bool type (const char* keySymbolName);
} // namespace RealKeys
