#include "DemoInstruments.h"

namespace DemoInstruments
{
void populate (VirtualMidiPorts& ports)
{
    auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
    halvorn->setFirmware ("2.1.4");
    halvorn->fillWithPresets (300);
    for (int slot = 40; slot <= 300; slot += 37)
        halvorn->clearSlot (slot);

    auto delva = ports.addInstrument (SimulatedModel::delva());
    delva->setFirmware ("1.6.0");
    delva->fillWithPresets (240, 1, 1);
    for (int slot = 7; slot <= 240; slot += 29)
        delva->clearSlot (slot);
}

void install()
{
    // Lives until the process ends, like the system's own ports.
    static VirtualMidiPorts ports;
    static const bool populated = []
    {
        populate (ports);
        return true;
    }();
    juce::ignoreUnused (populated);
    MidiPortSystem::install (&ports);
}
} // namespace DemoInstruments
