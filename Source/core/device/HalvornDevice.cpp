#include "core/device/HalvornDevice.h"

#include "core/models/TessaryData.h"

namespace
{
// Text of at most maxLength bytes, ending early at a 0x00 byte. Each byte is one character,
// so stray high bytes from a faulty sender cannot form invalid text.
juce::String textUntilZero (const unsigned char* bytes, int maxLength)
{
    juce::String text;
    for (int i = 0; i < maxLength && bytes[i] != 0; ++i)
        text += static_cast<juce::juce_wchar> (bytes[i]);
    return text;
}
} // namespace

HalvornDevice::HalvornDevice (const DeviceInfo& infoToUse)
    : MidiDevice (infoToUse)
{
}

HalvornDevice::~HalvornDevice()
{
    shutDown();
}

void HalvornDevice::handleMessage (unsigned char command, const unsigned char* bytes, int size)
{
    switch (command)
    {
        case 0x10:
            accumulateDump (bytes, size);
            break;
        case 0x21:
            parseNamesDump (bytes, size);
            break;
        case 0x41:
            parseFirmwareDump (bytes, size);
            break;
        default:
            juce::Logger::outputDebugString ("Unknown Command " + juce::String (static_cast<int> (command)));
            break;
    }
}

void HalvornDevice::parseNamesDump (const unsigned char* bytes, int size)
{
    constexpr int recordSize = 32;
    if (size < 12)
        return;

    const int total = bytes[6];
    const int part = bytes[7];
    if (total == 0 || part == 0 || part > total)
        return;

    const auto records = (size - 12) / recordSize;
    const auto first = ((bytes[8] << 7) | bytes[9]) + 1;

    if (part == 1)
    {
        pendingSlots.clear();
        pendingIntact = true;
    }

    // A damaged part's records still mark where the answer ends; the answer is then asked again.
    if (!checksumAccepted (bytes, size))
        pendingIntact = false;

    // At most one record per slot is kept, however many parts without an end arrive.
    for (int r = 0; r < records && pendingSlots.size() < info.numSlots; ++r)
    {
        const auto* record = bytes + 10 + recordSize * r;
        DeviceSlot slot;
        slot.slot = first + r;
        slot.name = textUntilZero (record, juce::jmin (info.nameLength, recordSize));
        slot.category = slot.name.isNotEmpty() && TessaryData::isValidCategory (info, record[24])
                            ? static_cast<int> (record[24])
                            : TessaryData::kUnknownCategory;
        pendingSlots.add (slot);
    }

    if (part == total)
    {
        const auto complete = std::exchange (pendingSlots, {});
        slotNamesArrived (complete, std::exchange (pendingIntact, true));
    }
}

void HalvornDevice::parseFirmwareDump (const unsigned char* bytes, int size)
{
    if (size < 18)
        return;
    if (!checksumAccepted (bytes, size, true))
    {
        firmwareAnswerDamaged();
        return;
    }
    // A short reply without a terminator must not take its checksum and F7 into the text.
    setFirmwareVersion (textUntilZero (bytes + 6, juce::jmin (12, size - 8)));
}
