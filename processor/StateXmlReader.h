#pragma once

#include <juce_core/juce_core.h>

namespace tevr
{

    // Reads a saved state: the XML text inside the envelope that juce::AudioProcessor::copyXmlToBinary
    // writes, parsed by expat, a parser built for untrusted input. On top of XML's own rules, text
    // nested deeper than maxDepth, larger than maxTextBytes, with more than maxAttributes in one element,
    // or holding a document type declaration (which is where entities are declared) is damaged. No state
    // this plug-in writes comes near.
    namespace StateXmlReader
    {
        // Element nesting allowed. A state is two elements deep (the root and its PARAM children); the
        // rest is room for whatever a later version may add.
        inline constexpr int maxDepth = 32;

        // XML text allowed, in bytes. A state is about 1 KB; 1 MiB leaves room for a thousand times as
        // much while bounding what one restore reads.
        inline constexpr size_t maxTextBytes = 1 << 20;

        // Attributes allowed in one element: a state's elements have a few; more would make building
        // the tree slow (JUCE's XmlElement walks its attribute list for each one it adds).
        inline constexpr int maxAttributes = 256;

        struct Result
        {
            // The document's root element, or null.
            std::unique_ptr<juce::XmlElement> root;

            // Why there is no root, as the end of a sentence ("mismatched tag"); empty when the blob
            // holds no text at all (no envelope, an empty text).
            juce::String problem;

            // Where the text stopped being readable, counted from 1; 0 when the problem has no place.
            int line = 0;
            int column = 0;
        };

        // The text that juce::AudioProcessor::getXmlFromBinary would take from the blob (its length as
        // announced, at most the bytes present, cut at the first zero byte), read.
        Result readBlob (const void* blob, size_t sizeInBytes);

        // XML text of the given length, cut at its first zero byte, read.
        Result readText (const char* text, size_t numBytes);
    } // namespace StateXmlReader
} // namespace tevr
