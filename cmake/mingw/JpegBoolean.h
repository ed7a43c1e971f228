// Read before JUCE's graphics module when it is built with MinGW and the system's libjpeg-turbo.
// libjpeg-turbo's Windows build declares `boolean` as rpcndr.h does (unsigned char), at global
// scope, and JUCE's JPEG loader then names it inside its own namespace for the library; this
// gives that name the same type.
#pragma once

namespace juce
{
namespace jpeglibNamespace
{
typedef unsigned char boolean;
}
} // namespace juce
