/*
 * Runs the firmware-then-names exchange as a state machine that the caller advances by calling
 * step repeatedly with its own clock. start and loadNames first clear the device's read-once
 * flags, so an earlier answer cannot settle the new request. They then record the start time and
 * send the request. step reads the flags again and turns them into one Event per call.
 */
#include "core/device/DeviceHandshake.h"

void DeviceHandshake::start (MidiDevice& device, int64_t nowMs, bool thenNames)
{
    device.isFirmwareLoaded(); // an answer to an earlier request is not this one's
    state = State::askingFirmware;
    namesFollow = thenNames;
    startedMs = lastAskMs = nowMs;
    device.requestFirmwareVersion();
}

void DeviceHandshake::loadNames (MidiDevice& device, int64_t nowMs)
{
    device.isNameListLoaded();
    device.isNameListIncomplete();
    state = State::loadingNames;
    startedMs = silenceSinceMs = nowMs;
    lastSilenceSeen = device.msSinceLastArrival();
    device.requestNames (1, device.getInfo().numSlots);
}

DeviceHandshake::Event DeviceHandshake::step (MidiDevice& device, int64_t nowMs)
{
    // noFirmware also goes through stepFirmware, so a late firmware answer is still taken and the
    // request keeps going out each second.
    if (state == State::askingFirmware || state == State::noFirmware)
        return stepFirmware (device, nowMs);
    if (state == State::idle)
        return Event::none;

    // This check comes before the loadingNames test, so a whole list arriving in ready or
    // namesMissing still reports namesArrived.
    if (device.isNameListLoaded())
    {
        state = State::ready;
        return Event::namesArrived;
    }
    if (state != State::loadingNames)
        return Event::none;

    // A list with gaps counts as none: its missing slots would look empty.
    if (device.isNameListIncomplete())
    {
        state = State::namesMissing;
        return Event::namesIncomplete;
    }
    if (namesWaitIsOver (device, nowMs))
    {
        state = State::namesMissing;
        return Event::namesMissing;
    }
    return Event::none;
}

DeviceHandshake::Event DeviceHandshake::stepFirmware (MidiDevice& device, int64_t nowMs)
{
    if (device.isFirmwareLoaded())
    {
        if (namesFollow)
            loadNames (device, nowMs);
        else
            state = State::idle;
        return Event::firmwareArrived;
    }

    if (state == State::askingFirmware && nowMs - startedMs >= firmwareLimitMs)
    {
        state = State::noFirmware;
        return Event::firmwareMissing;
    }

    if (nowMs - lastAskMs >= firmwareResendMs)
    {
        lastAskMs = nowMs;
        device.requestFirmwareVersion();
    }
    return Event::none;
}

bool DeviceHandshake::namesWaitIsOver (MidiDevice& device, int64_t nowMs)
{
    // Bytes arriving keep a slow line's wait going: the silence counts from the step that saw
    // the last of them.
    const auto silence = device.msSinceLastArrival();
    if (silence < lastSilenceSeen)
        silenceSinceMs = nowMs;
    lastSilenceSeen = silence;
    // If the last step to see new bytes ran at 2000, the wait ends at 5000 when nothing more
    // arrives, and at 60000 from the start however much arrives.
    return nowMs - silenceSinceMs >= namesSilenceMs || nowMs - startedMs >= namesLimitMs;
}
