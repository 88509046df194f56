#include "processor/StateXmlReader.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tevr
{

    namespace
    {
        constexpr juce::uint32 envelopeMagic = 0x21324356; // "VC2!"
        constexpr size_t envelopeHeaderSize = 8;

        // JUCE's writer turns every character it does not print as it is into a character reference,
        // also those that XML 1.0 forbids (C0 controls, lone surrogates, U+FFFE, U+FFFF, and code points
        // beyond U+10FFFF that JUCE's parser read from a reference): a state that kept such a character
        // in a foreign attribute was written so, and must load as before. Before parsing, each such
        // reference becomes a marker (U+FDD0, a noncharacter XML allows) followed by the code point in
        // decimal and ';', which is turned back after parsing; a marker already in the text is followed
        // by ';' alone, so that the two cannot be confused. The replacement uses the same kind of
        // characters as the reference, so the document's structure does not change; where markup
        // ignores text (comments, CDATA), it changes nothing that is kept.
        namespace Shield
        {
            constexpr std::string_view markerUtf8{"\xef\xb7\x90"};
            constexpr std::string_view markerReference{"&#xFDD0;"};
            constexpr juce::uint32 markerCodePoint = 0xfdd0;

            // What JUCE's writer emits beyond U+10FFFF goes up to U+1FFFFF, the most its UTF-8 holds.
            constexpr juce::uint32 beyondWritable = 0x200000;

            bool isForbidden (juce::uint32 c) noexcept
            {
                return (c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xd800 && c <= 0xdfff) ||
                       c == 0xfffe || c == 0xffff || (c > 0x10ffff && c < beyondWritable);
            }

            // The code point of the character reference starting at text[at] ("&#...;"), and its
            // length; a length of 0 when there is none (anything else is left to the parser).
            std::pair<juce::uint32, size_t> referenceAt (std::string_view text, size_t at) noexcept
            {
                if (text.compare (at, 2, "&#") != 0)
                    return {0, 0};

                auto i = at + 2;
                const auto hex = i < text.size() && text[i] == 'x';
                i += hex ? 1 : 0;
                const auto firstDigit = i;
                juce::uint32 value = 0;

                for (; i < text.size() && text[i] != ';'; ++i)
                {
                    const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i])
                                           : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);

                    if (digit < 0)
                        return {0, 0};

                    value = std::min (value * (hex ? 16u : 10u) + (juce::uint32) digit, beyondWritable);
                }

                if (i == firstDigit || i == text.size())
                    return {0, 0};

                return {value, i + 1 - at};
            }

            bool isNeeded (std::string_view text)
            {
                for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
                    if (isForbidden (referenceAt (text, at).first))
                        return true;

                return false;
            }

            std::string apply (std::string_view text)
            {
                std::string shielded;
                shielded.reserve (text.size() + 64);

                for (size_t i = 0; i < text.size();)
                {
                    if (text[i] == '&')
                    {
                        if (const auto [code, length] = referenceAt (text, i); length > 0)
                        {
                            if (isForbidden (code))
                                shielded.append (markerReference).append (std::to_string (code)).append (";");
                            else
                                shielded.append (text.substr (i, length)).append (code == markerCodePoint ? ";" : "");

                            i += length;
                            continue;
                        }
                    }
                    else if (text.compare (i, markerUtf8.size(), markerUtf8) == 0)
                    {
                        shielded.append (markerUtf8).append (";");
                        i += markerUtf8.size();
                        continue;
                    }

                    shielded += text[i++];
                }

                return shielded;
            }

            // An attribute value as parsed from shielded text, with the characters it stood for.
            juce::String restore (const char* value)
            {
                juce::String restored;
                std::string_view rest{value};

                for (auto at = rest.find (markerUtf8); at != std::string_view::npos; at = rest.find (markerUtf8))
                {
                    restored += juce::String::fromUTF8 (rest.data(), (int) at);
                    rest.remove_prefix (at + markerUtf8.size());

                    // Shielding put a ';' after every marker: without one (which cannot happen), the
                    // marker stays as it is.
                    const auto end = rest.find (';');

                    if (end == std::string_view::npos)
                    {
                        restored += (juce::juce_wchar) markerCodePoint;
                        continue;
                    }

                    juce::uint32 code = 0;

                    for (size_t i = 0; i < end && code < beyondWritable; ++i)
                        code = code * 10 + (juce::uint32) (rest[i] - '0');

                    restored += (juce::juce_wchar) (end == 0 ? markerCodePoint : code);
                    rest.remove_prefix (end + 1);
                }

                return restored + juce::String::fromUTF8 (rest.data(), (int) rest.size());
            }
        } // namespace Shield

        // Turns expat's events into an XmlElement tree. Each element's children wait in one list until
        // its end tag and are then linked in reverse order by prepending, which takes constant time
        // (XmlElement::addChildElement walks all earlier children first).
        class TreeBuilder
        {
        public:
            TreeBuilder (XML_Parser parserToUse, bool textIsShielded)
                : parser (parserToUse)
                , shielded (textIsShielded)
            {
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, startElement, endElement);

                // A document type declaration is where entities are declared, and expanding them is
                // how a small text grows large: no state has one. The entity handlers are a second
                // guard in case the first one is ever passed by.
                XML_SetStartDoctypeDeclHandler (parser, startDoctype);
                XML_SetEntityDeclHandler (parser, entityDeclaration);
                XML_SetSkippedEntityHandler (parser, skippedEntity);
            }

            void stop (const juce::String& why)
            {
                if (stopped)
                    return;

                stopped = true;
                problem = why;
                line = (int) XML_GetCurrentLineNumber (parser);
                column = (int) XML_GetCurrentColumnNumber (parser) + 1;
                XML_StopParser (parser, XML_FALSE);
            }

            std::unique_ptr<juce::XmlElement> root;
            juce::String problem;
            int line = 0;
            int column = 0;

        private:
            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                auto& builder = *static_cast<TreeBuilder*> (userData);

                if (builder.stopped)
                    return;

                if (builder.open.size() == (size_t) StateXmlReader::maxDepth)
                    return builder.stop ("nested more than " + juce::String (StateXmlReader::maxDepth) +
                                         " levels deep");

                // XmlElement::setAttribute walks all earlier attributes before adding one.
                if (XML_GetSpecifiedAttributeCount (builder.parser) > 2 * StateXmlReader::maxAttributes)
                    return builder.stop ("more than " + juce::String (StateXmlReader::maxAttributes) +
                                         " attributes in one element");

                auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

                for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                {
                    const auto* attributeName = attribute[0];
                    const juce::Identifier identifier{
                        juce::String::CharPointerType (attributeName),
                        juce::String::CharPointerType (attributeName + std::strlen (attributeName))};
                    element->setAttribute (identifier, builder.shielded ? Shield::restore (attribute[1])
                                                                        : juce::String::fromUTF8 (attribute[1]));
                }

                auto* opened = element.get();

                if (builder.root == nullptr)
                    builder.root = std::move (element);
                else
                    builder.waiting.push_back (std::move (element));

                builder.open.push_back ({opened, builder.waiting.size()});
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                auto& builder = *static_cast<TreeBuilder*> (userData);

                // expat still reports the end of an empty element whose start stopped it.
                if (builder.stopped)
                    return;
                const auto [element, firstChild] = builder.open.back();
                builder.open.pop_back();

                for (auto i = builder.waiting.size(); i > firstChild; --i)
                    element->prependChildElement (builder.waiting[i - 1].release());

                builder.waiting.resize (firstChild);
            }

            static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                static_cast<TreeBuilder*> (userData)->stop ("a document type declaration, which no state has");
            }

            static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
            {
                static_cast<TreeBuilder*> (userData)->stop ("an entity declaration, which no state has");
            }

            static void XMLCALL skippedEntity (void* userData, const XML_Char*, int)
            {
                static_cast<TreeBuilder*> (userData)->stop ("a reference to an undeclared entity");
            }

            struct OpenElement
            {
                juce::XmlElement* element;
                size_t firstChild; // its first child's place in waiting
            };

            XML_Parser parser;
            const bool shielded;
            bool stopped = false;
            std::vector<OpenElement> open;
            std::vector<std::unique_ptr<juce::XmlElement>> waiting;
        };

        // expat salts its hash tables so that no one can send names that all collide. It draws a salt
        // from the system for every parser, which costs about as much as reading a whole state: one
        // drawn per process keeps the salt unknown to a sender at almost no cost.
        unsigned long hashSalt()
        {
            static const auto salt = []
            {
                std::random_device device;
                return (unsigned long) (((std::uint64_t) device() << 32) ^ device()) | 1;
            }();

            return salt;
        }

        struct ParserDeleter
        {
            void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
        };
    } // namespace

    namespace StateXmlReader
    {
        Result readBlob (const void* blob, size_t sizeInBytes)
        {
            if (blob == nullptr || sizeInBytes <= envelopeHeaderSize)
                return {};

            const auto* bytes = static_cast<const char*> (blob);

            if (juce::ByteOrder::littleEndianInt (bytes) != envelopeMagic)
                return {};

            const auto announced = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

            if (announced <= 0)
                return {};

            return readText (bytes + envelopeHeaderSize,
                             std::min (sizeInBytes - envelopeHeaderSize, (size_t) announced));
        }

        Result readText (const char* text, size_t numBytes)
        {
            Result result;

            if (numBytes > maxTextBytes)
            {
                result.problem = "larger than " + juce::String ((int) (maxTextBytes >> 10)) + " KB";
                return result;
            }

            std::string_view source{text, numBytes};
            source = source.substr (0, source.find ('\0'));

            if (source.empty())
                return result;

            std::string shieldedText;
            const auto shielded = Shield::isNeeded (source);

            if (shielded)
            {
                shieldedText = Shield::apply (source);
                source = shieldedText;
            }

            // UTF-8 whatever the text declares: that is how states are written.
            const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser{XML_ParserCreate ("UTF-8")};

            if (parser == nullptr)
            {
                result.problem = "out of memory";
                return result;
            }

            XML_SetHashSalt (parser.get(), hashSalt());

            TreeBuilder builder (parser.get(), shielded);

            if (XML_Parse (parser.get(), source.data(), (int) source.size(), XML_TRUE) == XML_STATUS_OK)
            {
                result.root = std::move (builder.root);
            }
            else if (builder.problem.isNotEmpty())
            {
                result.problem = builder.problem;
                result.line = builder.line;
                result.column = builder.column;
            }
            else
            {
                result.problem = XML_ErrorString (XML_GetErrorCode (parser.get()));
                result.line = (int) XML_GetCurrentLineNumber (parser.get());
                result.column = (int) XML_GetCurrentColumnNumber (parser.get()) + 1;
            }

            return result;
        }
    } // namespace StateXmlReader
} // namespace tevr
