// Feeds arbitrary MIDI into a device's receive path, as the MIDI input thread would: SysEx of any
// length with the model's header (dump parts, slot-name parts, acknowledgements, unknown
// commands), foreign headers, unterminated SysEx and short non-SysEx messages. Whatever arrives,
// the slot list keeps one entry per slot that follows the slot-data rules, and the collected dump
// never holds more parts than a dump can have.
//
// Input: a model selector byte, then chunks of [kind][length high][length low][bytes...].
#include "core/device/MidiDevice.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/TessaryData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

void check (bool condition)
{
    if (!condition)
        std::abort();
}

void checkSlots (MidiDevice& device)
{
    const auto& info = device.getInfo();
    const auto slots = device.getData().getSlotList();
    check (slots.size() == info.numSlots);

    for (int i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots.getReference (i);
        check (slot.slot == i + 1);
        check (slot.name.length() <= info.nameLength);
        if (slot.name.isEmpty())
            check (slot.category == TessaryData::kUnknownCategory);
        else
            check (slot.category == TessaryData::kUnknownCategory ||
                   TessaryData::isValidCategory (info, slot.category));
    }
}

Bytes header (const DeviceInfo& info, unsigned char command)
{
    return {0xf0, info.manufacturerId, info.modelId, info.deviceId, command, 0x00};
}

void deliver (MidiDevice& device, const Bytes& bytes)
{
    if (bytes.empty())
        return;
    device.handleIncomingMidiMessage (nullptr,
                                      juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // "Unknown Command" lines go to std::cerr; the fuzzer's own reports do not use it.
    std::cerr.setstate (std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto models = DeviceCatalog::getModels();
    if (size == 0 || models.empty())
        return 0;

    const auto& model = models[static_cast<size_t> (data[0]) % models.size()];
    auto device = model.create (model.info);
    const auto& info = device->getInfo();

    size_t at = 1;
    while (at + 3 <= size)
    {
        const auto kind = data[at] % 8;
        const auto length =
            std::min<size_t> ((static_cast<size_t> (data[at + 1]) << 8) | data[at + 2], size - at - 3);
        const auto* chunk = data + at + 3;
        at += 3 + length;

        Bytes message;
        switch (kind)
        {
            case 0: // the model's header, then anything, terminated
                message = {0xf0, info.manufacturerId, info.modelId, info.deviceId};
                message.insert (message.end(), chunk, chunk + length);
                message.push_back (0xf7);
                break;
            case 1: // a dump part: count, part, data
                message = header (info, 0x10);
                message.insert (message.end(), chunk, chunk + length);
                message.push_back (0xf7);
                break;
            case 2: // a slot-name part: total, part, first slot, records
                message = header (info, 0x21);
                message.insert (message.end(), chunk, chunk + length);
                message.push_back (0xf7);
                break;
            case 3: // an acknowledgement with any status
                message = header (info, 0x0f);
                message.push_back (length > 0 ? chunk[0] : 0);
                message.push_back (length > 1 ? chunk[1] : 0);
                message.push_back (0x00);
                message.push_back (0xf7);
                break;
            case 4: // a foreign or damaged header: one header byte changed
                message = header (info, length > 0 ? chunk[0] : 0x10);
                message[1 + (length > 1 ? chunk[1] % 3 : 0)] ^=
                    static_cast<unsigned char> (length > 2 ? chunk[2] | 1 : 1);
                message.insert (message.end(), chunk, chunk + length);
                message.push_back (0xf7);
                break;
            case 5: // SysEx exactly as given, unterminated or cut short
                message = {0xf0};
                message.insert (message.end(), chunk, chunk + length);
                break;
            case 6: // a short channel message
            {
                const auto status = static_cast<unsigned char> (0x80 | ((length > 0 ? chunk[0] : 0) & 0x6f));
                message = {status, static_cast<unsigned char> (length > 1 ? chunk[1] & 0x7f : 0),
                           static_cast<unsigned char> (length > 2 ? chunk[2] & 0x7f : 0)};
                if (juce::MidiMessage::getMessageLengthFromFirstByte (status) < 3)
                    message.pop_back();
                break;
            }
            default: // a run of dump parts or name parts built from one record
            {
                const auto command = static_cast<unsigned char> (length > 0 && (chunk[0] & 1) ? 0x21 : 0x10);
                const auto count = static_cast<unsigned char> (length > 1 ? chunk[1] : 3);
                for (int part = 0; part < 200; ++part)
                {
                    auto run = header (info, command);
                    run.push_back (count);
                    run.push_back (static_cast<unsigned char> (part % 128));
                    run.insert (run.end(), chunk, chunk + length);
                    run.push_back (0xf7);
                    deliver (*device, run);
                }
                break;
            }
        }

        deliver (*device, message);
        if (kind == 2 || kind == 7)
            checkSlots (*device);
    }

    checkSlots (*device);
    check (device->getDump().size() <= static_cast<size_t> (MidiDevice::maxDumpParts));
    return 0;
}
