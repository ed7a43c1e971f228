/*
 * Remembers the stable ids and names seen at the last look, and turns the difference into one
 * status-line sentence. changes ends by calling remember, so each arrival or departure is reported
 * only once. midiAvailability reports only the change to unavailable.
 */
#include "core/device/PresenceReports.h"

#include "core/device/DeviceDiscovery.h"

namespace
{
juce::String countedReport (const juce::StringArray& names, const juce::String& one,
                            const juce::String& several)
{
    // ["A"] gives "A plugged in"; three names give "3 new devices plugged in".
    return names.size() == 1 ? names[0] + one : juce::String (names.size()) + several;
}
} // namespace

void PresenceReports::remember (const std::vector<DeviceModel>& present)
{
    presentNames.clear();
    for (const auto& d : present)
        presentNames.set (d.info.stableId, d.info.name);
}

juce::String PresenceReports::changes (const std::vector<DeviceModel>& present, const juce::String& ownId)
{
    juce::StringArray added, gone;
    juce::StringArray presentIds;
    for (const auto& d : present)
    {
        presentIds.add (d.info.stableId);
        if (d.info.stableId != ownId && !presentNames.containsKey (d.info.stableId))
            added.add (d.info.name);
    }

    const auto& keys = presentNames.getAllKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i] != ownId && !presentIds.contains (keys[i]))
            gone.add (presentNames.getAllValues()[i]);

    remember (present);

    // When there are both arrivals and departures, only the arrivals are said, and the departures
    // are already forgotten by remember.
    if (!added.isEmpty())
        return countedReport (added, " plugged in", " new devices plugged in");
    if (!gone.isEmpty())
        return countedReport (gone, " unplugged", " devices unplugged");
    return {};
}

juce::String PresenceReports::midiAvailability (bool available)
{
    // The flag starts true, so a first call with true stays silent. A return to available is
    // silent but rearms the notice.
    if (available == midiAvailable)
        return {};
    midiAvailable = available;
    return available ? juce::String() : DeviceDiscovery::unavailableText();
}
