/*
 * A factory that returns no device for any description.
 */
#include "MidiDevice.h"

std::unique_ptr<MidiDevice> createMidiDevice (const DeviceInfo&)
{
    return nullptr;
}
