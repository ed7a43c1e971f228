/*
 * Checks in one forward pass that text has the plain shape of a JUCE-written XML document. That
 * shape is an optional declaration, then a single root element whose content is only nested
 * elements with double-quoted attributes: no text, comments or entities. Checker keeps one
 * character pointer that every helper advances. element walks nested tags with its own stack of
 * open names rather than recursion, capped at maxDepth.
 */
#include "core/library/SimpleXml.h"

#include <cstring>

namespace SimpleXml
{
namespace
{
class Checker
{
public:
    Checker (const juce::String& text, int maxDepthToAllow)
        : position (text.getCharPointer())
        , maxDepth (maxDepthToAllow)
    {
    }

    bool check()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            // The declaration's content is skipped unchecked up to the first "?>"; without one the
            // text is rejected.
            const auto end = position.indexOf (juce::CharPointer_ASCII ("?>"));
            if (end < 0)
                return false;
            position += end + 2;
        }

        skipSpace();
        if (!element())
            return false;
        skipSpace();
        // Anything after the root element other than whitespace fails the check.
        return position.isEmpty();
    }

private:
    bool element()
    {
        juce::Array<juce::String> open;

        do
        {
            // Each pass must start at an opening tag, so text between tags, or a closing tag with
            // nothing open, fails.
            if (*position != '<' || position[1] == '/')
                return false;
            ++position;

            const auto name = readName();
            if (name.isEmpty() || !attributes())
                return false;

            if (startsWith ("/>"))
            {
                position += 2;
            }
            else if (*position == '>')
            {
                ++position;
                // Only elements left open count toward the depth. With maxDepth 16, a seventeenth
                // nested open tag fails, while any number of self-closed tags at one level pass.
                if (open.size() >= maxDepth)
                    return false;
                open.add (name);
            }
            else
            {
                return false;
            }

            // Close every element whose closing tag follows.
            for (;;)
            {
                skipSpace();
                if (!startsWith ("</"))
                    break;
                position += 2;
                // A closing tag must name the innermost open element. An extra closing tag finds
                // the stack empty and fails.
                if (open.isEmpty() || readName() != open.getLast())
                    return false;
                skipSpace();
                if (*position != '>')
                    return false;
                ++position;
                open.removeLast();
            }
        } while (!open.isEmpty());

        return true;
    }

    bool attributes()
    {
        for (;;)
        {
            // Whitespace must separate the element name from the first attribute and each
            // attribute from the next.
            const auto hadSpace = skipSpace();
            if (*position == '>' || *position == '/')
                return true;
            if (!hadSpace || readName().isEmpty())
                return false;
            skipSpace();
            if (*position != '=')
                return false;
            ++position;
            skipSpace();
            if (*position != '"')
                return false;
            ++position;
            while (*position != '"')
            {
                // A value may not contain '<' or run to the end of the text. The closing quote is
                // consumed after the loop.
                if (position.isEmpty() || *position == '<')
                    return false;
                ++position;
            }
            ++position;
        }
    }

    juce::String readName()
    {
        const auto start = position;
        // A name is made of letters, digits, '_', '-', '.' and ':'; an empty result marks a
        // missing name.
        while (juce::CharacterFunctions::isLetterOrDigit (*position) || *position == '_' ||
               *position == '-' || *position == '.' || *position == ':')
            ++position;
        return juce::String (start, position);
    }

    bool skipSpace()
    {
        const auto start = position;
        while (juce::CharacterFunctions::isWhitespace (*position))
            ++position;
        return position != start;
    }

    bool startsWith (const char* text) const
    {
        // Text shorter than the pattern differs at its terminating character, so it does not
        // match.
        return position.compareUpTo (juce::CharPointer_ASCII (text), static_cast<int> (std::strlen (text))) ==
               0;
    }

    juce::String::CharPointerType position;
    const int maxDepth;
};
} // namespace

bool isSimpleDocument (const juce::String& text, int maxDepth)
{
    return Checker (text, maxDepth).check();
}
} // namespace SimpleXml
