/*
 * Builds and reads the message of a second start: the header, then each path's UTF-8 bytes
 * followed by a NUL.
 */
#include "app/process/InstanceMessage.h"

namespace InstanceMessage
{
namespace
{
constexpr const char* header = "Tessary open 1\n";
} // namespace

std::string make (const juce::StringArray& paths)
{
    std::string message (header);
    for (const auto& path : paths)
        message.append (path.toRawUTF8()).push_back ('\0');
    return message;
}

std::optional<juce::StringArray> parse (const std::string& message)
{
    const std::string start (header);
    // When paths follow the header, the message must end in a NUL, so each find below succeeds.
    // The header alone parses as an empty list.
    if (message.compare (0, start.size(), start) != 0 ||
        (message.size() > start.size() && message.back() != '\0'))
        return std::nullopt;

    juce::StringArray paths;
    for (size_t at = start.size(); at < message.size();)
    {
        const auto end = message.find ('\0', at);
        const auto* text = message.data() + at;
        // One invalid or relative path refuses the whole message. Two NULs in a row make an empty
        // path, which is not absolute.
        if (!juce::CharPointer_UTF8::isValidString (text, (int) (end - at)))
            return std::nullopt;
        const auto path = juce::String::fromUTF8 (text, (int) (end - at));
        if (!juce::File::isAbsolutePath (path))
            return std::nullopt;
        paths.add (path);
        at = end + 1;
    }
    return paths;
}
} // namespace InstanceMessage
