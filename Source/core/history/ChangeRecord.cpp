/*
 * Writes and reads the XML record of one change to an instrument's slots, stored in a folder under
 * ChangeRecord::fileName. text turns a Change into that XML. read first checks the raw bytes
 * through readRecordText, then parses them, and refuses the whole record if any slot fails its
 * checks. readOutline reads only the root's attributes and whether any slots exist, without
 * parsing the children. slotsToUndo picks the slots an undo may still act on.
 */
#include "core/history/ChangeRecord.h"

#include "core/library/SimpleXml.h"
#include "core/platform/FolderFiles.h"

#include <algorithm>

namespace
{
// A file name from a record must stay inside the change folder.
bool isPlainFileName (const juce::String& name)
{
    // createLegalFileName strips separators and other illegal characters, so "../x" becomes "..x"
    // and no longer equals the name. "." and ".." are refused as names made only of dots.
    return name.isNotEmpty() && name == juce::File::createLegalFileName (name) && !name.containsOnly (".");
}

// The text of a change record, when it is one the program could have written: whole UTF-8 and
// well-formed XML of the plain kind. A record damaged on disk or cut short by a crash is refused
// here, before the XML parser sees it (it may read past the end of invalid UTF-8).
std::optional<juce::String> readRecordText (const juce::File& folder)
{
    std::vector<unsigned char> bytes;
    // A file over 1 MB, or one that cannot be read, gives no record.
    if (FolderFiles::readFileUpTo (folder.getChildFile (ChangeRecord::fileName), 1024 * 1024, bytes) !=
        FolderFiles::ReadResult::ok)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*> (bytes.data());
    const auto size = static_cast<int> (bytes.size());
    // A zero byte would end the text early, so it is refused before the UTF-8 check, which takes
    // the byte count.
    if (std::find (bytes.begin(), bytes.end(), 0) != bytes.end() ||
        !juce::CharPointer_UTF8::isValidString (text, size))
        return std::nullopt;
    auto record = juce::String::fromUTF8 (text, size);
    if (!SimpleXml::isSimpleDocument (record, 4))
        return std::nullopt;
    return record;
}
} // namespace

namespace ChangeRecord
{
std::vector<Slot> Change::slotsToUndo() const
{
    // Slots set aside or restored without confirmation are left out.
    std::vector<Slot> open;
    for (const auto& kept : slots)
        if (!kept.setAside && !kept.restoredUnverified)
            open.push_back (kept);
    return open;
}

juce::String text (const Change& change)
{
    juce::XmlElement root ("TessaryChange");
    root.setAttribute ("operation", change.operation);
    root.setAttribute ("when", change.when.toISO8601 (true));
    // The 64-bit sequence goes through a string so it stays whole; read brings it back with
    // getLargeIntValue.
    root.setAttribute ("sequence", juce::String (change.sequence));
    root.setAttribute ("modelId", change.modelId);
    root.setAttribute ("manufacturerId", change.manufacturerId);
    // undone and of are written only when set; read falls back to 0 and an empty string.
    if (change.undoneSlots > 0)
        root.setAttribute ("undone", change.undoneSlots);
    if (change.ofOperation.isNotEmpty())
        root.setAttribute ("of", change.ofOperation);
    for (const auto& kept : change.slots)
    {
        auto* element = root.createNewChildElement ("Slot");
        element->setAttribute ("number", kept.slot);
        element->setAttribute ("wasEmpty", kept.wasEmpty ? 1 : 0);
        element->setAttribute ("previousName", kept.previousName);
        element->setAttribute ("file", kept.previousFile);
        element->setAttribute ("writtenName", kept.writtenName);
        element->setAttribute ("previousContent", kept.previousFingerprint);
        // Only presence marks writtenContent as known, so an empty fingerprint still counts as
        // known when read back.
        if (kept.writtenKnown)
            element->setAttribute ("writtenContent", kept.writtenFingerprint);
        if (kept.setAside)
            element->setAttribute ("setAside", 1);
        if (kept.restoredUnverified)
            element->setAttribute ("restoredUnverified", 1);
        if (kept.packFile.isNotEmpty())
        {
            element->setAttribute ("pack", kept.packFile);
            // The offset goes through a string for the same 64-bit reason as sequence.
            element->setAttribute ("packOffset", juce::String (kept.packOffset));
            element->setAttribute ("packLength", kept.packLength);
        }
    }
    return root.toString();
}

std::optional<Change> read (const juce::File& folder)
{
    const auto text = readRecordText (folder);
    if (!text.has_value())
        return std::nullopt;

    // Null for a document whose root has a different tag.
    const auto root = juce::parseXMLIfTagMatches (*text, "TessaryChange");
    if (root == nullptr)
        return std::nullopt;

    Change change;
    change.folder = folder;
    change.operation = root->getStringAttribute ("operation");
    change.when = juce::Time::fromISO8601 (root->getStringAttribute ("when"));
    change.sequence = root->getStringAttribute ("sequence").getLargeIntValue();
    change.modelId = root->getIntAttribute ("modelId", -1);
    change.manufacturerId = root->getIntAttribute ("manufacturerId", -1);
    // A negative count is clamped to 0.
    change.undoneSlots = std::max (0, root->getIntAttribute ("undone"));
    change.ofOperation = root->getStringAttribute ("of");
    for (auto* element : root->getChildWithTagNameIterator ("Slot"))
    {
        Slot kept;
        kept.slot = element->getIntAttribute ("number");
        kept.wasEmpty = element->getIntAttribute ("wasEmpty") != 0;
        kept.previousName = element->getStringAttribute ("previousName");
        kept.previousFile = element->getStringAttribute ("file");
        kept.writtenName = element->getStringAttribute ("writtenName");
        kept.previousFingerprint = element->getStringAttribute ("previousContent");
        kept.writtenKnown = element->hasAttribute ("writtenContent");
        kept.writtenFingerprint = element->getStringAttribute ("writtenContent");
        kept.setAside = element->getIntAttribute ("setAside") != 0;
        kept.restoredUnverified = element->getIntAttribute ("restoredUnverified") != 0;
        kept.packFile = element->getStringAttribute ("pack");
        kept.packOffset = element->getStringAttribute ("packOffset").getLargeIntValue();
        kept.packLength = element->getIntAttribute ("packLength");

        // Slot numbers start at 1. A slot that held something must name a plain file, while a slot
        // that was empty may name none. A single bad slot rejects the whole record.
        if (kept.slot <= 0 || (!kept.wasEmpty && !isPlainFileName (kept.previousFile)))
            return std::nullopt;
        // A pack reference needs a plain file name, an offset of 0 or more, and a length from 1 up
        // to FolderFiles::maxPresetFileSize.
        if (kept.packFile.isNotEmpty() &&
            (!isPlainFileName (kept.packFile) || kept.packOffset < 0 || kept.packLength <= 0 ||
             static_cast<size_t> (kept.packLength) > FolderFiles::maxPresetFileSize))
            return std::nullopt;
        change.slots.push_back (kept);
    }
    return change;
}

std::optional<Change> readOutline (const juce::File& folder)
{
    const auto read = readRecordText (folder);
    if (!read.has_value())
        return std::nullopt;
    const auto& text = *read;
    // A record with slots must end in the closing root tag; one without slots may also be a single
    // self-closing element.
    const auto end = text.trimEnd();
    const auto hasSlots = text.contains ("<Slot ");
    if (!(end.endsWith ("</TessaryChange>") || (!hasSlots && end.endsWith ("/>"))))
        return std::nullopt;

    juce::XmlDocument document (text);
    // With true, only the outer element and its attributes are parsed, so the Slot children are
    // never built.
    const auto root = document.getDocumentElement (true);
    if (root == nullptr || !root->hasTagName ("TessaryChange"))
        return std::nullopt;

    Change change;
    change.folder = folder;
    // operation and of are not read here, so outline changes leave them empty.
    change.when = juce::Time::fromISO8601 (root->getStringAttribute ("when"));
    change.sequence = root->getStringAttribute ("sequence").getLargeIntValue();
    change.modelId = root->getIntAttribute ("modelId", -1);
    change.manufacturerId = root->getIntAttribute ("manufacturerId", -1);
    change.undoneSlots = std::max (0, root->getIntAttribute ("undone"));
    if (hasSlots)
        change.slots.emplace_back(); // stands for "holds slots": pruning never looks inside
    return change;
}
} // namespace ChangeRecord
