#pragma once

#include <juce_core/juce_core.h>

namespace tevr
{

    namespace TestStateBlob
    {
        /** The envelope the plug-in writes around its state XML (magic, length, text, a zero byte),
            around any text: how a host hands a blob back, damaged or not.
        */
        inline juce::MemoryBlock fromXml (const juce::String& xml)
        {
            juce::MemoryBlock block;
            juce::MemoryOutputStream out (block, false);
            out.writeInt (0x21324356);
            out.writeInt ((int) xml.getNumBytesAsUTF8());
            out << xml;
            out.writeByte (0);
            out.flush();
            return block;
        }
    } // namespace TestStateBlob
} // namespace tevr
