#include "processor/PluginProcessor.h"
#include "processor/StateXmlReader.h"

#include <cmath>

namespace tevr
{

    namespace
    {
        const juce::Identifier uiWidthAttribute{"uiWidth"};
        const juce::Identifier uiHeightAttribute{"uiHeight"};
        const juce::Identifier paramType{"PARAM"};
        const juce::Identifier idProperty{"id"};
        const juce::Identifier valueProperty{"value"};

        // Whether a restored "value" is a finite number, read the way the parameter state reads it: the
        // text must start with a number (trailing text is ignored, as it always was).
        bool holdsFiniteNumber (const juce::var& value)
        {
            if (value.isString())
            {
                auto text = value.toString().trimStart();

                if (text.startsWithChar ('-') || text.startsWithChar ('+'))
                    text = text.substring (1);
                const auto startsWithPoint = text.startsWithChar ('.');
                if (startsWithPoint)
                    text = text.substring (1);

                if (!juce::CharacterFunctions::isDigit (text[0]))
                    return false;

                // JUCE's reader adds up the exponent's digits in an int: past nine of them (leading
                // zeros aside) it would overflow, so such a number is not read at all.
                auto p = text.getCharPointer();
                while (p.isDigit())
                    ++p;
                if (!startsWithPoint && *p == '.')
                    for (++p; p.isDigit();)
                        ++p;

                if (*p == 'e' || *p == 'E')
                {
                    ++p;
                    if (*p == '+' || *p == '-')
                        ++p;
                    while (*p == '0')
                        ++p;
                    for (int digits = 0; p.isDigit(); ++p)
                        if (++digits > 9)
                            return false;
                }
            }

            return std::isfinite ((double) value);
        }

        // A size attribute read as juce::String::getIntValue reads it (leading whitespace, a minus sign,
        // digits, wrapping past 32 bits), without its signed overflow on "-2147483648".
        int readSize (const juce::XmlElement& xml, const juce::Identifier& name, int fallback)
        {
            if (!xml.hasAttribute (name))
                return fallback;

            auto p = xml.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
            const auto negative = *p == '-';
            if (negative)
                ++p;

            juce::uint32 size = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                size = size * 10 + (juce::uint32) (*p - '0');

            return (int) (negative ? 0u - size : size);
        }
    } // namespace

    void TEVRAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        auto state = parameterState.copyState();

        // Each parameter's child carries the value the parameter holds. The tree may still hold the text
        // of a restored state that read as the same value ("1.7" for an index 2), which would save a
        // state that another instance reads alike but saves differently.
        for (auto child : state)
            if (const auto* value = parameterState.getRawParameterValue (child[idProperty].toString()))
                child.setProperty (valueProperty, (double) value->load(), nullptr);

        const auto xml = state.createXml();
        const auto size = editorSize.load();

        xml->setAttribute (uiWidthAttribute, size.width);
        xml->setAttribute (uiHeightAttribute, size.height);

        destData.reset();
        copyXmlToBinary (*xml, destData);
    }

    void TEVRAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        // A damaged blob changes nothing.
        if (sizeInBytes <= 0)
            return;

        const auto xml = StateXmlReader::readBlob (data, (size_t) sizeInBytes).root;

        if (xml == nullptr)
            return;

        auto size = editorSize.load();
        size.width = readSize (*xml, uiWidthAttribute, size.width);
        size.height = readSize (*xml, uiHeightAttribute, size.height);
        editorSize.store (size);

        if (!xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
            return;

        auto tree = juce::ValueTree::fromXml (*xml);

        // A value that is not a finite number (nan, inf, empty, a word) would reach the chain as it is:
        // such a child counts as missing.
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            const auto child = tree.getChild (i);

            // The parameter state links a child to a parameter by its "id" alone, whatever its type.
            if (parameterState.getParameter (child[idProperty].toString()) != nullptr &&
                child.hasProperty (valueProperty) && !holdsFiniteNumber (child[valueProperty]))
                tree.removeChild (i, nullptr);
        }

        // A state from an older version may lack a parameter. Give it a child holding the current
        // value: left childless, replaceState would reset it to its default.
        for (auto* id : ParameterIDs::all)
        {
            if (tree.getChildWithProperty (idProperty, id).isValid())
                continue;

            juce::ValueTree child{paramType};
            child.setProperty (idProperty, id, nullptr);
            child.setProperty (valueProperty, (double) parameterState.getRawParameterValue (id)->load(), nullptr);
            tree.appendChild (child, nullptr);
        }

        parameterState.replaceState (tree);
    }
} // namespace tevr
