#include "DemoInstruments.h"

namespace DemoInstruments
{
namespace
{
// The demo's instruments show up as real USB instruments do on the system: on Linux "Halvorn
// MIDI 1" on port "20-0", answering in 256-byte pieces; on Windows "Halvorn" on its device
// interface path.
VirtualMidiPorts::PortNaming demoNaming()
{
#if JUCE_LINUX
    return VirtualMidiPorts::PortNaming::alsaLike;
#elif JUCE_WINDOWS
    return VirtualMidiPorts::PortNaming::winMmLike;
#else
    return VirtualMidiPorts::PortNaming::plain;
#endif
}

// Answers arrive in pieces on Linux, as the ALSA sequencer hands them over, whatever the naming.
void useSystemLink (InstrumentSimulator& instrument)
{
#if JUCE_LINUX
    InstrumentSimulator::Link usb;
    usb.chunkBytes = InstrumentSimulator::Link::usbChunkBytes;
    instrument.setLink (usb);
#else
    juce::ignoreUnused (instrument);
#endif
}
} // namespace

void populate (VirtualMidiPorts& ports)
{
    auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
    useSystemLink (*halvorn);
    halvorn->setFirmware ("2.1.4");
    halvorn->fillWithPresets (300);
    for (int slot = 40; slot <= 300; slot += 37)
        halvorn->clearSlot (slot);

    auto delva = ports.addInstrument (SimulatedModel::delva());
    useSystemLink (*delva);
    delva->setFirmware ("1.6.0");
    delva->fillWithPresets (240, 1, 1);
    for (int slot = 7; slot <= 240; slot += 29)
        delva->clearSlot (slot);
}

void install()
{
    // Lives until the process ends, like the system's own ports.
    static VirtualMidiPorts ports (demoNaming());
    static const bool populated = []
    {
        populate (ports);
        return true;
    }();
    juce::ignoreUnused (populated);
    MidiPortSystem::install (&ports);
}
} // namespace DemoInstruments
