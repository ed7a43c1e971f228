#pragma once

#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

#include <juce_graphics/juce_graphics.h>

// The program's colours; the fonts and styling functions of the theme are in Theme.h. Each
// model's accent is part of its description.
namespace Theme
{
inline const juce::Colour bg{0xff0b0c0e};
inline const juce::Colour panel{0xff131519};
inline const juce::Colour panel2{0xff181b20};
inline const juce::Colour topbar{0xff272b32};
inline const juce::Colour text{0xffe8e9ec};
inline const juce::Colour dim{0xffc6cad1};
inline const juce::Colour faint{0xff9aa0aa};
inline const juce::Colour halvornAccent = HalvornData::getDeviceInfo().accent;
inline const juce::Colour delvaAccent = DelvaData::getDeviceInfo().accent;
inline const juce::Colour warn{0xffe8a437};
inline const juce::Colour line = juce::Colours::white.withAlpha (0.07f);
inline const juce::Colour line2 = juce::Colours::white.withAlpha (0.13f);
inline const juce::Colour paneBorder = juce::Colours::white.withAlpha (0.22f);
inline const juce::Colour inset = juce::Colours::black.withAlpha (0.25f);
inline const juce::Colour rowHover = juce::Colours::white.withAlpha (0.04f);
// Built from its own base colour, not from `warn`.
inline const juce::Colour warnSoft = juce::Colour (0xffd8a24a).withAlpha (0.10f);
inline const juce::Colour defaultAccent = halvornAccent;
} // namespace Theme
