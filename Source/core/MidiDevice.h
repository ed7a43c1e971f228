#pragma once

#include "DeviceRecords.h"

// Talks to one connected instrument. The communication itself is not built yet, so no device
// object can be made: createMidiDevice returns null and callers treat that as "no device".
class MidiDevice
{
public:
    virtual ~MidiDevice() = default;
};

std::unique_ptr<MidiDevice> createMidiDevice (const DeviceInfo& info);
