#include "core/settings/SavedState.h"

#include "core/library/SimpleXml.h"
#include "core/platform/UserFolders.h"

namespace SavedState
{
using UserFolders::configHome;

juce::File settingsFolder()
{
    return configHome().getChildFile ("Tessary");
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile ("Tessary.settings");
}

juce::File olderSettingsFile()
{
    return configHome().getChildFile ("Tessary.settings");
}

SettingsMove moveSettingsFile (const juce::File& older, const juce::File& newer)
{
    if (!older.existsAsFile())
        return SettingsMove::nothingToMove;
    if (newer.exists())
        return SettingsMove::newerKept;
    if (!newer.getParentDirectory().createDirectory())
        return SettingsMove::failed;

    // A rename within one file system; otherwise a copy, and the original is removed only
    // after the copy is complete (or the copy is removed and the original kept).
    if (!older.moveFileTo (newer))
        return SettingsMove::failed;
    return newer.existsAsFile() ? SettingsMove::moved : SettingsMove::failed;
}

SettingsMove moveOlderSettings()
{
    return moveSettingsFile (olderSettingsFile(), settingsFile());
}

juce::File settingsFileInUse()
{
    const auto newer = settingsFile();
    const auto older = olderSettingsFile();
    return !newer.exists() && older.existsAsFile() ? older : newer;
}

juce::PropertiesFile::Options settingsOptions()
{
    const auto file = settingsFileInUse();

    juce::PropertiesFile::Options options;
    options.applicationName = file.getFileNameWithoutExtension();
    options.filenameSuffix = file.getFileExtension();
    options.folderName = file.getParentDirectory().getFullPathName();
    options.millisecondsBeforeSaving = 0;
    return options;
}

std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes)
{
    // JUCE's own reader hands malformed UTF-8 to its XML parser, which then reads past the end of
    // the text, and the parser can hang on damaged markup, so a damaged settings file could crash
    // or freeze the program at start. Such text is rejected here instead.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto declaredLength =
        static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, declaredLength);
    if (!juce::CharPointer_UTF8::isValidString (text, length))
        return nullptr;

    const auto xml = juce::String::fromUTF8 (text, length);
    auto root = SimpleXml::isSimpleDocument (xml) ? juce::parseXML (xml) : nullptr;
    return root != nullptr && root->hasTagName ("TessaryState") ? std::move (root) : nullptr;
}

AppSettings readSettings()
{
    AppSettings read;
    const auto file = settingsFileInUse();
    if (!file.existsAsFile())
        return read;

    // Read only: the window owns the file and may be writing it.
    juce::PropertiesFile settings (file, settingsOptions());
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding (settings.getValue ("filterState")) || state.getSize() == 0)
        return read;

    if (const auto root = fromBinary (state.getData(), static_cast<int> (state.getSize())))
        read.readFrom (*root);
    return read;
}
} // namespace SavedState
