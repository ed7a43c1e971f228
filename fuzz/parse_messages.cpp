// Splits arbitrary bytes (a file, a MIDI input stream) into SysEx messages: every message found must
// be a complete F0 ... F7 taken from the input, and splitting the found messages again must give
// them back unchanged.
#include "core/protocol/MidiSysex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto messages = MidiSysex::parseMessages (juce::MemoryBlock (data, size));

    juce::MemoryBlock joined;
    size_t total = 0;

    for (const auto& message : messages)
    {
        if (message.size() < 2 || message.front() != 0xf0 || message.back() != 0xf7)
            std::abort();

        for (size_t i = 0; i + 1 < message.size(); ++i)
            if (message[i] == 0xf7)
                std::abort();

        total += message.size();
        joined.append (message.data(), message.size());
    }

    if (total > size || MidiSysex::parseMessages (joined) != messages)
        std::abort();

    return 0;
}
