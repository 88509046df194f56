#include "StateBlobCheck.h"

#include <cstring>
#include <vector>

namespace
{
    using CharPointer = juce::String::CharPointerType;
    using juce::juce_wchar;

    // The header of JUCE's binary XML envelope: magic, then the length of the text.
    constexpr juce::uint32 envelopeMagic = 0x21324356;
    constexpr size_t envelopeHeaderSize = 8;

    // The characters JUCE's parser accepts in tag and attribute names.
    bool isIdentifierChar (juce_wchar c) noexcept
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == ':' || c == '.';

        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    CharPointer findEndOfToken (CharPointer p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    // Walks the text the way juce::XmlDocument reads it, with the same character steps, and keeps
    // the parser's call stack as an explicit list of frames. Only the positions matter: nothing is
    // built. Every step below corresponds to one of the parser's, so that the depth counted here
    // is the depth the parser would recurse to.
    class Walker
    {
    public:
        Walker (const juce::String& textToWalk, size_t numBytes)
            : text (textToWalk)
            , input (text.getCharPointer())
            , endOfText (input.getAddress() + numBytes)
        {
        }

        StateBlobCheck::Verdict run()
        {
            if (input.isEmpty() || !skipHeader())
                return verdict;

            if (!skipDocumentTypeDeclaration())
                return verdict;

            return walkElements();
        }

    private:
        enum class Element
        {
            none,   // no element here: the caller stops reading elements
            closed, // read, without children (empty tag, or a fault in the tag)
            opened, // read up to its '>': its children follow
        };

        // One level of the parser's recursion: reading the children of an open element, or the
        // elements inside an entity's text.
        struct Frame
        {
            bool isEntity = false;
            CharPointer savedInput{nullptr};
            bool savedOutOfData = false;
            juce::String entityText;
        };

        StateBlobCheck::Verdict walkElements()
        {
            switch (readElement())
            {
                case Element::none:
                case Element::closed:
                    return verdict;
                case Element::opened:
                    break;
            }

            if (!openFrame())
                return verdict;

            while (!frames.empty() && verdict == StateBlobCheck::Verdict::fine)
            {
                if (frames.back().isEntity)
                    continueEntityFrame();
                else
                    continueChildrenFrame();
            }

            return verdict;
        }

        bool openFrame()
        {
            if (++depth > StateBlobCheck::maxDepth)
            {
                verdict = StateBlobCheck::Verdict::nestedTooDeep;
                return false;
            }

            frames.push_back ({});
            return true;
        }

        // The parser returns from reading an element's children.
        void closeFrame()
        {
            frames.pop_back();
            --depth;
        }

        // Elements read one after another from an entity's text, until none is found.
        void continueEntityFrame()
        {
            switch (readElement())
            {
                case Element::none:
                {
                    input = frames.back().savedInput;
                    outOfData = frames.back().savedOutOfData;
                    frames.pop_back();
                    --openEntities;
                    // Back in the text of the element that holds the entity.
                    continueText();
                    return;
                }
                case Element::closed:
                    return;
                case Element::opened:
                    openFrame();
                    return;
            }
        }

        // One step of reading an open element's children: a closing tag ends the frame, a child
        // element may open a new one, text is read up to the next markup.
        void continueChildrenFrame()
        {
            const auto preWhitespaceInput = input;
            skipWhitespace();

            if (outOfData)
            {
                closeFrame();
                return;
            }

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    const auto closeTag = input.indexOf ((juce_wchar) '>');

                    if (closeTag >= 0)
                        input += closeTag + 1;

                    closeFrame();
                    return;
                }

                if (c1 == '!' &&
                    juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    for (;;)
                    {
                        const auto c0 = *input;

                        if (c0 == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }

                        ++input;
                    }

                    return;
                }

                switch (readElement())
                {
                    case Element::none:
                        closeFrame();
                        return;
                    case Element::closed:
                        return;
                    case Element::opened:
                        openFrame();
                        return;
                }
            }

            // Text. The parser skips a processing instruction before text as whitespace, then goes back
            // to read the text and stops at the instruction's '<', for ever.
            input = preWhitespaceInput;
            const auto framesBefore = frames.size();
            continueText();

            if (input == preWhitespaceInput && frames.size() == framesBefore &&
                verdict == StateBlobCheck::Verdict::fine)
                verdict = StateBlobCheck::Verdict::hangsTheParser;
        }

        // A block of character data. Returns at the next markup, at the end of the text (closing
        // the frame, as the parser returns), or after opening an entity's frame.
        void continueText()
        {
            for (;;)
            {
                const auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;

                        if (!skipPast ("-->"))
                        {
                            closeFrame();
                            return;
                        }

                        continue;
                    }

                    return;
                }

                if (c == 0)
                {
                    outOfData = true;
                    closeFrame();
                    return;
                }

                if (c == '&')
                {
                    auto entity = readEntity();

                    if (verdict != StateBlobCheck::Verdict::fine)
                        return;

                    // The parser reads an entity that expands to markup as elements, right here.
                    if (entity.startsWithChar ('<') && entity[1] != 0)
                    {
                        Frame frame;
                        frame.isEntity = true;
                        frame.savedInput = input;
                        frame.savedOutOfData = outOfData;
                        frame.entityText = std::move (entity);
                        frames.push_back (std::move (frame));
                        ++openEntities;

                        input = frames.back().entityText.getCharPointer();
                        outOfData = false;
                        return;
                    }
                }
                else
                {
                    for (;; ++input)
                    {
                        auto nextChar = *input;

                        if (nextChar == '\r')
                        {
                            nextChar = '\n';

                            if (input[1] == '\n')
                                continue;
                        }

                        if (nextChar == '<' || nextChar == '&')
                            break;

                        if (nextChar == 0)
                        {
                            outOfData = true;
                            closeFrame();
                            return;
                        }
                    }
                }
            }
        }

        // A start tag and its attributes, up to '/>' or '>' or the first fault in it.
        Element readElement()
        {
            skipWhitespace();

            if (outOfData || *input != '<')
                return Element::none;

            ++input;
            auto endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                skipWhitespace();
                endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                    return Element::none;
            }

            // The element sits one level below the open ones.
            if (depth + 1 > StateBlobCheck::maxDepth)
            {
                verdict = StateBlobCheck::Verdict::nestedTooDeep;
                return Element::none;
            }

            input = endOfToken;

            for (;;)
            {
                skipWhitespace();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return Element::closed;
                }

                if (c == '>')
                {
                    ++input;
                    return Element::opened;
                }

                if (!isIdentifierChar (c))
                    return Element::closed;

                input = findEndOfToken (input);
                skipWhitespace();

                if (readNextChar() != '=')
                    return Element::closed;

                skipWhitespace();
                const auto quote = *input;

                if (quote != '"' && quote != '\'')
                    return Element::closed;

                skipQuotedString();

                if (verdict != StateBlobCheck::Verdict::fine)
                    return Element::none;
            }
        }

        void skipQuotedString()
        {
            const auto quote = readNextChar();

            while (!outOfData)
            {
                const auto c = readNextChar();

                if (c == quote)
                    break;

                --input;

                if (c == '&')
                {
                    readEntity();

                    if (verdict != StateBlobCheck::Verdict::fine)
                        return;
                }
                else
                {
                    for (;;)
                    {
                        const auto character = *input;

                        if (character == quote)
                        {
                            ++input;
                            return;
                        }

                        if (character == '&')
                            break;

                        if (character == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        ++input;
                    }
                }
            }
        }

        // Steps over an entity reference as the parser does; returns its expansion when that can be
        // markup (an unknown entity expands to its own name, which may start with '<').
        juce::String readEntity()
        {
            ++input;

            for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            {
                const auto length = (int) std::strlen (name);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    input += length;
                    return {};
                }
            }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                            break;

                        ++input;
                    }

                    // The parser steps over the character that ended the digits, even the end.
                    if (*input == 0)
                    {
                        verdict = StateBlobCheck::Verdict::readsPastTheEnd;
                        return {};
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto firstChar = input[0];

                        if (firstChar == 0)
                            return {};

                        if (firstChar == ';' || ++numChars > 12)
                            break;

                        ++input;
                    }

                    ++input;
                }

                return {};
            }

            // Every named reference makes the parser search the declaration's tokens, and one without
            // a ';' makes it search the rest of the text, again for each such reference.
            parserWork += documentTypeLength;
            const auto entityNameStart = input;
            const auto closingSemiColon = searchSemicolon();

            if (closingSemiColon < 0)
            {
                outOfData = true;
                return {};
            }

            input += closingSemiColon + 1;
            return juce::String (entityNameStart, (size_t) closingSemiColon);
        }

        // The parser's search for the ';' ending a named reference. Nothing follows a failed search
        // but more failed ones, so this one remembers where the ';'s end (and an entity's text,
        // cut at the first ';', holds none).
        int searchSemicolon()
        {
            const auto remaining = (size_t) (endOfText - input.getAddress());

            if (inEntityText() || input.getAddress() >= noSemicolonFrom)
            {
                if (!inEntityText())
                    parserWork += remaining;

                if (parserWork > maxParserWork)
                    verdict = StateBlobCheck::Verdict::tooLarge;

                return -1;
            }

            const auto found = input.indexOf ((juce_wchar) ';');

            if (found < 0)
            {
                noSemicolonFrom = input.getAddress();
                parserWork += remaining;
            }

            return found;
        }

        bool inEntityText() const noexcept { return openEntities > 0; }

        juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        // Moves just past the next `terminator`; false, with the text used up, when none follows.
        bool skipPast (const char* terminator)
        {
            const auto found = input.indexOf (juce::CharPointer_ASCII (terminator));

            if (found < 0)
            {
                outOfData = true;
                return false;
            }

            input += found + (int) std::strlen (terminator);
            return true;
        }

        // Whitespace, comments and processing instructions, which the parser skips alike.
        void skipWhitespace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*input != '<')
                    return;

                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;

                    if (!skipPast ("-->"))
                        return;

                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;

                    if (!skipPast ("?>"))
                        return;

                    continue;
                }

                return;
            }
        }

        // The XML declaration; false when the parser would give up on it.
        bool skipHeader()
        {
            skipWhitespace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return false;

                input = headerEnd + 2;
                skipWhitespace();
            }

            return true;
        }

        // A document type declaration, skipped as the parser skips it; false when the parser would
        // give up on it or when it declares entities.
        bool skipDocumentTypeDeclaration()
        {
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
                return true;

            input += 9;
            const auto start = input;

            for (int n = 1; n > 0;)
            {
                const auto c = readNextChar();

                if (outOfData)
                    return false;

                if (c == '<')
                    ++n;
                else if (c == '>')
                    --n;
            }

            const juce::String declaration (start, input);

            if (declaration.containsIgnoreCase ("<!entity"))
            {
                verdict = StateBlobCheck::Verdict::declaresEntities;
                return false;
            }

            documentTypeLength = declaration.getNumBytesAsUTF8();

            return true;
        }

        // Characters the parser may step through on its slow paths before the text counts as too
        // large: about a tenth of a second of its time (it reads some 15 ns per character there).
        static constexpr size_t maxParserWork = (size_t) 1 << 23;

        const juce::String text;
        CharPointer input;
        const char* const endOfText;
        const char* noSemicolonFrom = endOfText + 1;
        size_t documentTypeLength = 0;
        size_t parserWork = 0;
        bool outOfData = false;
        int depth = 0;
        int openEntities = 0;
        std::vector<Frame> frames;
        StateBlobCheck::Verdict verdict = StateBlobCheck::Verdict::fine;
    };

    // JUCE steps over a character by the length its first byte announces, without looking at the
    // bytes it skips, but counts characters by the bytes that really follow: where the two differ
    // (text that is not UTF-8), the parser's steps can take it past the end of the text. Stray
    // continuation bytes, overlong forms, surrogates and code points past U+10FFFF read back as
    // other characters than were written, so such a state would not save as it was read: all of
    // them count as damage, as in strict UTF-8.
    bool holdsABrokenCharacter (const char* bytes, size_t numBytes)
    {
        for (size_t i = 0; i < numBytes; ++i)
        {
            const auto byte = (juce::uint8) bytes[i];

            if (byte < 0x80)
                continue;

            size_t extra = 0;
            juce::uint8 lowest = 0x80, highest = 0xbf; // the allowed range of the second byte

            if (byte >= 0xc2 && byte <= 0xdf)
                extra = 1;
            else if (byte >= 0xe0 && byte <= 0xef)
                extra = 2, lowest = byte == 0xe0 ? 0xa0 : 0x80, highest = byte == 0xed ? 0x9f : 0xbf;
            else if (byte >= 0xf0 && byte <= 0xf4)
                extra = 3, lowest = byte == 0xf0 ? 0x90 : 0x80, highest = byte == 0xf4 ? 0x8f : 0xbf;
            else
                return true;

            for (size_t k = 1; k <= extra; ++k)
            {
                if (i + k >= numBytes)
                    return true;

                const auto next = (juce::uint8) bytes[i + k];

                if (next < (k == 1 ? lowest : 0x80) || next > (k == 1 ? highest : 0xbf))
                    return true;
            }

            i += extra;
        }

        return false;
    }

    StateBlobCheck::Verdict checkBytes (const char* bytes, size_t numBytes)
    {
        if (numBytes > StateBlobCheck::maxTextBytes)
            return StateBlobCheck::Verdict::tooLarge;

        if (holdsABrokenCharacter (bytes, numBytes))
            return StateBlobCheck::Verdict::readsPastTheEnd;

        // The same copy of the text as the parser gets.
        return Walker (juce::String::fromUTF8 (bytes, (int) numBytes), numBytes).run();
    }
} // namespace

namespace StateBlobCheck
{
    Verdict check (const void* blob, size_t sizeInBytes)
    {
        // The same steps as getXmlFromBinary, up to the text it hands to the parser.
        if (blob == nullptr || sizeInBytes <= envelopeHeaderSize)
            return Verdict::fine;

        const auto* bytes = static_cast<const char*> (blob);

        if (juce::ByteOrder::littleEndianInt (bytes) != envelopeMagic)
            return Verdict::fine;

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength <= 0)
            return Verdict::fine;

        return checkBytes (bytes + envelopeHeaderSize,
                           std::min (sizeInBytes - envelopeHeaderSize, (size_t) declaredLength));
    }

    Verdict checkText (const juce::String& text) { return checkBytes (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    bool repeatsAnAttribute (const juce::XmlElement& root)
    {
        std::vector<const juce::XmlElement*> pending{&root};

        while (!pending.empty())
        {
            const auto* element = pending.back();
            pending.pop_back();

            for (int i = 1; i < element->getNumAttributes(); ++i)
                for (int j = 0; j < i; ++j)
                    if (element->getAttributeName (i) == element->getAttributeName (j))
                        return true;

            for (auto* child : element->getChildIterator())
                pending.push_back (child);
        }

        return false;
    }

    juce::String describe (Verdict verdict)
    {
        switch (verdict)
        {
            case Verdict::fine:
                return {};
            case Verdict::tooLarge:
                return "its settings are larger than " + juce::String ((int) (maxTextBytes >> 10)) +
                       " KB or too costly to read, far beyond any TEV-R state";
            case Verdict::nestedTooDeep:
                return "its settings are nested more than " + juce::String (maxDepth) + " levels deep";
            case Verdict::declaresEntities:
                return "its settings declare XML entities, which no TEV-R state has";
            case Verdict::hangsTheParser:
                return "its settings hold a processing instruction before text, on which the XML reader hangs";
            case Verdict::readsPastTheEnd:
                return "its settings are not UTF-8 or end inside a character reference";
        }

        return {};
    }
} // namespace StateBlobCheck
