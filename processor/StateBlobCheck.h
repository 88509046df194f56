#pragma once

#include <juce_core/juce_core.h>

// Looks at a state blob's XML text before JUCE's parser does. That parser recurses once per nesting
// level without a limit, so a text nested deeply enough overflows the stack of whichever thread
// restores it (a host's worker thread sooner than the main one). The check mirrors the parser's own
// reading step by step, without recursion, so it rejects only texts that the parser would really
// take that deep, and accepts everything else exactly as before.
namespace StateBlobCheck
{
    // Element nesting allowed. A state is two elements deep (the root and its PARAM children); the
    // rest is room for whatever a later version may add.
    inline constexpr int maxDepth = 32;

    // XML text allowed, in bytes. A state is about 1 KB; 1 MiB leaves room for a thousand times as
    // much while bounding what one restore copies and parses (a few milliseconds).
    inline constexpr size_t maxTextBytes = 1 << 20;

    enum class Verdict
    {
        fine,
        // Longer than maxTextBytes, or built so that the parser would take far too long over it (it
        // searches the rest of the text again for every '&' that no ';' follows).
        tooLarge,
        nestedTooDeep,
        // A document type declaration that declares entities: JUCE expands them, markup included and
        // recursively, so they could nest without limit. No writer of this state produces one.
        declaresEntities,
        // A processing instruction followed by text inside an element: the parser loops for ever.
        hangsTheParser,
        // Bytes that are not UTF-8, or a character reference cut short by the end of the text: the
        // parser would step beyond the text into unrelated memory. States are always written in UTF-8.
        readsPastTheEnd,
    };

    // The verdict on the text that juce::AudioProcessor::getXmlFromBinary would parse from this blob.
    // A blob from which it takes no text (too short, another magic, no length) is fine here: the
    // parser never sees it.
    Verdict check (const void* blob, size_t sizeInBytes);

    // The verdict on XML text as the parser receives it.
    Verdict checkText (const juce::String& text);

    // Whether an element of the parsed text names an attribute twice. That is not well-formed XML,
    // though JUCE's parser takes it; a tree built from it saves as something else than it read.
    bool repeatsAnAttribute (const juce::XmlElement& root);

    // What is wrong, as the end of a sentence ("... is damaged: <description>").
    juce::String describe (Verdict verdict);
} // namespace StateBlobCheck
