#include "PluginProcessor.h"

namespace
{
    const juce::Identifier uiWidthAttribute{"uiWidth"};
    const juce::Identifier uiHeightAttribute{"uiHeight"};
    const juce::Identifier paramType{"PARAM"};
    const juce::Identifier idProperty{"id"};
    const juce::Identifier valueProperty{"value"};
} // namespace

void TEVRAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto xml = parameterState.copyState().createXml();
    const auto size = editorSize.load();

    xml->setAttribute (uiWidthAttribute, size.width);
    xml->setAttribute (uiHeightAttribute, size.height);

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void TEVRAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto size = editorSize.load();
    size.width = xml->getIntAttribute (uiWidthAttribute, size.width);
    size.height = xml->getIntAttribute (uiHeightAttribute, size.height);
    editorSize.store (size);

    if (!xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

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
