#pragma once

#include "VirtualMidiPorts.h"

// The simulated instruments of demo mode: a Halvorn and a Delva holding a few hundred named
// presets in every category, with some empty slots.
namespace DemoInstruments
{
// Fills a port system with the two demo instruments; on Linux their answers arrive in pieces.
void populate (VirtualMidiPorts& ports);

// Installs a port system holding the demo instruments for the rest of the process.
void install();
} // namespace DemoInstruments
