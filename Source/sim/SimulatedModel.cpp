/*
 * Builds the data a simulated synthesizer sends and checks: two fixed models, sysex framing with a
 * 7-bit checksum, multi-part preset dumps filled from a seeded generator, and names and categories
 * for numbered demo presets. frame() relies on checksumOf() and reserves the checksum slot before
 * computing it, and makePreset() frames every part it builds with command 0x10 and the model's
 * device id. Everything is deterministic, so the same arguments always give the same bytes.
 */
#include "SimulatedModel.h"

SimulatedModel SimulatedModel::halvorn()
{
    SimulatedModel model;
    model.name = "Halvorn";
    model.modelId = 0x2f;
    return model;
}

SimulatedModel SimulatedModel::delva()
{
    SimulatedModel model;
    model.name = "Delva";
    model.modelId = 0x30;
    return model;
}

namespace SimulatedSysex
{
// Sums bytes 1 to size-3, which skips the leading 0xF0, the checksum slot and the final 0xF7; for
// F0 01 02 00 F7 the sum is 1+2=3. Messages shorter than four bytes sum nothing and give 0.
unsigned char checksumOf (const unsigned char* message, size_t size)
{
    unsigned int sum = 0;
    for (size_t i = 1; i + 2 < size; ++i)
        sum += message[i];
    return static_cast<unsigned char> (sum & 0x7f);
}

bool hasValidChecksum (const SysexBytes& message)
{
    // The size check keeps message[size-2] in range; the checksum is compared at the slot frame()
    // reserves.
    return message.size() >= 3 && message[message.size() - 2] == checksumOf (message.data(), message.size());
}

SysexBytes frame (const SimulatedModel& model, unsigned char command, const SysexBytes& payload,
                  unsigned char deviceId)
{
    // Six header bytes plus the two trailing bytes give the reserve of payload + 8.
    SysexBytes message;
    message.reserve (payload.size() + 8);
    for (const unsigned char byte : {static_cast<unsigned char> (0xf0), model.manufacturerId, model.modelId,
                                     deviceId, command, static_cast<unsigned char> (0x00)})
        message.push_back (byte);
    message.insert (message.end(), payload.begin(), payload.end());
    // Placeholder for the checksum, pushed first so that checksumOf() sees the final size and
    // stops just before this slot.
    message.push_back (0);
    message.push_back (0xf7);
    message[message.size() - 2] = checksumOf (message.data(), message.size());
    return message;
}

namespace
{
// A small deterministic generator so that the same seed always gives the same sound data.
struct Lcg
{
    uint32_t state;
    unsigned char next7()
    {
        // Each call advances the state, so the order of calls, including the one that picks a
        // part's length, decides every later byte.
        state = state * 1664525u + 1013904223u;
        return static_cast<unsigned char> ((state >> 16) & 0x7f);
    }
};
} // namespace

SysexParts makePreset (const SimulatedModel& model, const juce::String& name, int category, int numParts,
                       uint32_t seed)
{
    // The seed is mixed before use, so nearby seeds do not start from nearby states.
    Lcg random{seed * 2654435761u + 1};
    SysexParts parts;

    for (int part = 1; part <= numParts; ++part)
    {
        // Every part opens with the part count and its own 1-based index; numParts of zero or less
        // gives no parts.
        SysexBytes payload{static_cast<unsigned char> (numParts), static_cast<unsigned char> (part)};

        if (part == 1)
        {
            payload.push_back (0x00);
            payload.push_back (static_cast<unsigned char> (category));
            const auto nameBytes = name.toRawUTF8();
            // Exactly nameLength bytes are written: bytes past the name's UTF-8 length and any
            // byte outside printable ASCII (including each byte of a multi-byte character) become
            // 0.
            for (int i = 0; i < model.nameLength; ++i)
            {
                const auto c = static_cast<size_t> (i) < name.getNumBytesAsUTF8()
                                   ? static_cast<unsigned char> (nameBytes[i])
                                   : 0;
                payload.push_back (c >= 0x20 && c <= 0x7e ? c : 0);
            }
        }

        // Part 1 always carries 150 data bytes, and each later part 220 to 259, chosen by one draw
        // before its data.
        const auto dataBytes = part == 1 ? 150 : 220 + static_cast<int> (random.next7() % 40);
        for (int i = 0; i < dataBytes; ++i)
            payload.push_back (random.next7());

        parts.push_back (frame (model, 0x10, payload, model.deviceId));
    }
    return parts;
}

juce::String presetNameFor (int n)
{
    static const char* const first[] = {"Warm",   "Glass",  "Dusty", "Bright", "Hollow", "Velvet", "Iron",
                                        "Silver", "Broken", "Deep",  "Lunar",  "Amber",  "Frozen", "Soft",
                                        "Analog", "Drift",  "Neon",  "Quiet",  "Wide",   "Tidal"};
    static const char* const second[] = {"Pad",    "Bass",  "Lead",    "Keys",  "Choir", "Pluck",  "Strings",
                                         "Bells",  "Organ", "Brass",   "Drone", "Pulse", "Sweep",  "Arp",
                                         "Motion", "Hit",   "Texture", "Chord", "Wave",  "Horizon"};
    constexpr int numFirst = static_cast<int> (std::size (first));
    constexpr int numSecond = static_cast<int> (std::size (second));

    // The second word shifts by one every numFirst presets, so each block of 20 pairs its first
    // words with a new run of second words; n=21 gives "Glass Lead".
    juce::String name = juce::String (first[n % numFirst]) + " " + second[(n / numFirst + n) % numSecond];
    // From n=200 a number is appended, n/200+1: n=200 gives "Warm Drone 2".
    if (n >= numFirst * numSecond / 2)
        name << " " << juce::String (n / (numFirst * numSecond / 2) + 1);
    return name;
}

int categoryFor (int n, int numCategories)
{
    // With 19 categories, n=0,1,2,3 give 3, 10, 17, 5; a count of zero or less gives 0.
    return numCategories > 0 ? (n * 7 + 3) % numCategories : 0;
}
} // namespace SimulatedSysex
