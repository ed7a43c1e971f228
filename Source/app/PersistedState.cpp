/*
 * Writes the window size, folder choices, hidden default folders and device labels as XML, and
 * reads them back. Loading goes through a checked reader, which rejects damaged data before any
 * field changes. Fields that are missing from the saved text mostly keep their current values.
 */
#include "PluginProcessor.h"
#include "SimpleXml.h"

// The processor's saved state: an XML document under the root "TessaryState", stored in JUCE's
// binary state container.

namespace
{
// The state container JUCE writes (copyXmlToBinary): a magic number, the text's length and
// the XML text. JUCE's own reader hands malformed UTF-8 to its XML parser, which then reads
// past the end of the text, and the parser can hang on damaged markup, so a damaged settings
// file could crash or freeze the program at start. Such text is rejected here instead.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    // The block must be longer than the 8-byte header (magic number and length) and start with the
    // magic number in little-endian order. Any other block is not this container.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto declaredLength =
        static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    // The length is read as a signed int, so a zero or negative value is refused.
    if (declaredLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    // No more bytes are read than were given. A declared length larger than the block is cut to
    // what follows the header: 100 declared in a 58-byte block gives 50.
    const auto length = juce::jmin (sizeInBytes - 8, declaredLength);
    if (!juce::CharPointer_UTF8::isValidString (text, length))
        return nullptr;

    const auto xml = juce::String::fromUTF8 (text, length);
    // The text reaches juce::parseXML only after SimpleXml accepts it as a simple document.
    return SimpleXml::isSimpleDocument (xml) ? juce::parseXML (xml) : nullptr;
}

void appendUniqueAttributes (const juce::XmlElement& parent, const char* attribute, juce::StringArray& list)
{
    // Duplicates are dropped. Children without the attribute add an empty string, once.
    for (auto* child : parent.getChildIterator())
        list.addIfNotAlreadyThere (child->getStringAttribute (attribute));
}
} // namespace

void TessaryAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("TessaryState");
    root.setAttribute ("editorWidth", editorWidth);
    root.setAttribute ("editorHeight", editorHeight);
    root.setAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    root.setAttribute ("lastFileChooserFolder", lastFileChooserFolder);
    // Booleans are stored as 1 or 0, which getBoolAttribute reads back as true and false.
    root.setAttribute ("addSlotNumPrefix", addSlotNumPrefix ? 1 : 0);
    root.setAttribute ("verifyDeviceWrites", verifyDeviceWrites ? 1 : 0);

    auto* userFolders = root.createNewChildElement ("UserLibraryFolders");
    for (const auto& path : userLibraryFolders)
        userFolders->createNewChildElement ("Folder")->setAttribute ("path", path);

    auto* hiddenFolders = root.createNewChildElement ("HiddenDefaultLibraryFolders");
    for (const auto& id : hiddenDefaultLibraryFolders)
        hiddenFolders->createNewChildElement ("Folder")->setAttribute ("id", id);

    auto* labels = root.createNewChildElement ("DeviceLabels");
    for (const auto& device : savedDevices)
    {
        auto* element = labels->createNewChildElement ("Device");
        element->setAttribute ("id", device.id);
        element->setAttribute ("label", device.label);
        // productId is written only when it is known, so a device that has just a label carries no
        // such attribute.
        if (device.productId.has_value())
            element->setAttribute ("productId", static_cast<int> (*device.productId));
    }

    copyXmlToBinary (root, destData);
}

void TessaryAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = readStateXml (data, sizeInBytes);
    // Data that is rejected, or has another root tag, leaves every setting as it was.
    if (root == nullptr || !root->hasTagName ("TessaryState"))
        return;

    editorWidth = root->getIntAttribute ("editorWidth", editorWidth);
    editorHeight = root->getIntAttribute ("editorHeight", editorHeight);
    defaultLibraryFolder = root->getStringAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    // Unlike the fields around it, a missing lastFileChooserFolder is cleared rather than kept. A
    // missing verifyDeviceWrites turns verification on.
    lastFileChooserFolder = root->getStringAttribute ("lastFileChooserFolder");
    addSlotNumPrefix = root->getBoolAttribute ("addSlotNumPrefix", addSlotNumPrefix);
    verifyDeviceWrites = root->getBoolAttribute ("verifyDeviceWrites", true);

    // The user folder list and the device labels are replaced only when their element is present.
    // The hidden default folders are always cleared first, so a state without that element leaves
    // none hidden.
    if (auto* userFolders = root->getChildByName ("UserLibraryFolders"))
    {
        userLibraryFolders.clear();
        appendUniqueAttributes (*userFolders, "path", userLibraryFolders);
    }

    hiddenDefaultLibraryFolders.clear();
    if (auto* hiddenFolders = root->getChildByName ("HiddenDefaultLibraryFolders"))
        appendUniqueAttributes (*hiddenFolders, "id", hiddenDefaultLibraryFolders);

    if (auto* labels = root->getChildByName ("DeviceLabels"))
    {
        savedDevices.clear();

        for (auto* element : labels->getChildIterator())
        {
            const auto id = element->getStringAttribute ("id");
            // Entries without an id are skipped. getOrCreateSavedDevice merges a repeated id into
            // one entry, and the later label wins.
            if (id.isEmpty())
                continue;

            auto& device = getOrCreateSavedDevice (id);
            device.label = element->getStringAttribute ("label");

            if (element->hasAttribute ("productId"))
            {
                const auto productId = element->getIntAttribute ("productId", -1);
                // Only 0 to 255 fit the uint8_t. A value outside that range, or an unreadable one
                // (read as -1), leaves productId unset.
                if (productId >= 0 && productId <= 255)
                    device.productId = static_cast<uint8_t> (productId);
            }
        }
    }
}
