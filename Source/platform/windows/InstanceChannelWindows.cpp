// Windows has no Unix socket in a private runtime folder to meet at. Until the hand-over has a
// Windows form of its own (a named pipe per user), a second start opens a window of its own.
#include "app/process/InstanceChannel.h"

std::optional<juce::File> InstanceChannel::socketFor (const juce::String&)
{
    return std::nullopt;
}

bool InstanceChannel::sendToRunning (const juce::File&, const juce::StringArray&)
{
    return false;
}

std::unique_ptr<InstanceChannel> InstanceChannel::listen (const juce::File&, FilesReceived)
{
    return nullptr;
}

InstanceChannel::~InstanceChannel() = default;
