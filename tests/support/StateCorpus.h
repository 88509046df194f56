#pragma once

#include "processor/PluginProcessor.h"

#include <cstdint>
#include <random>

namespace tevr
{

    // States as the plug-in writes them, each made from its index alone: random parameter values (the
    // quality switches among them), editor sizes, and what a host keeps in a state from another
    // version: extra root attributes with any text, extra attributes on PARAM children, unknown
    // children, children in another order. tests/processor/state-corpus-outcomes.txt records what
    // an earlier build made of each state: this generator must never change, or that record is void.
    namespace StateCorpus
    {
        inline constexpr int size = 10000;

        // 64-bit FNV-1a: enough to tell one outcome from another (nothing here is adversarial).
        inline std::uint64_t digest (const void* data, size_t numBytes, std::uint64_t hash = 0xcbf29ce484222325ull)
        {
            for (size_t i = 0; i < numBytes; ++i)
                hash = (hash ^ static_cast<const std::uint8_t*> (data)[i]) * 0x100000001b3ull;

            return hash;
        }

        class Generator
        {
        public:
            explicit Generator (int index)
                : random (0x7e5a7c0a9a5ull + (std::uint64_t) index * 0x9e3779b97f4a7c15ull)
            {
            }

            // The state the writer saves after a host restored a tree like this one, the user turned a
            // few controls and resized the editor.
            juce::MemoryBlock make (TEVRAudioProcessor& writer)
            {
                writer.parameterState.replaceState (makeTree());

                for (auto n = below (4); n > 0; --n)
                {
                    auto* parameter = writer.parameterState.getParameter (ParameterIDs::all[below (13)]);
                    const auto choice = below (4);
                    parameter->setValueNotifyingHost (choice == 0 ? 0.0f : choice == 1 ? 1.0f : unit());
                }

                const auto zeroSize = below (50) == 0; // a state whose sizes were not numbers
                writer.setEditorSize (
                    {zeroSize ? 0 : 300 + (int) below (3700), zeroSize ? 0 : 200 + (int) below (2000)});

                juce::MemoryBlock blob;
                writer.getStateInformation (blob);
                return blob;
            }

        private:
            std::uint64_t below (std::uint64_t n) { return random() % n; }
            float unit() { return (float) (random() >> 40) / (float) (1 << 24); }

            juce::String text()
            {
                // Plain text, XML's special characters, whitespace, non-ASCII up to emoji, and what
                // JUCE's writer turns into character references XML forbids: C0 controls,
                // noncharacters and lone surrogates.
                static const juce::juce_wchar rare[] = {0x01, 0x08,   0x0b,   0x0c,   0x1b,  0x1f,
                                                        0x7f, 0xfffe, 0xffff, 0xd800, 0xdfff};
                static const juce::juce_wchar common[] = {'a',    'Z',    '0',    '9', ' ',  '&',  '<',   '>',
                                                          '"',    '\'',   ';',    '#', '\t', '\n', '\r',  ']',
                                                          '-',    '?',    '=',    '/', 0xe9, 0xdf, 0xa0,  0x2028,
                                                          0x4e2d, 0xfdd0, 0xfffd, 'x', '.',  ',',  0x3c0, 0x1f3b8};
                juce::String result;

                for (auto n = below (25); n > 0; --n)
                    result += below (12) == 0 ? rare[below (std::size (rare))] : common[below (std::size (common))];

                return result;
            }

            // Names as JUCE's parser reads them: ASCII only (a host could not have kept another).
            juce::Identifier extraName()
            {
                static const char* const names[] = {"colour",       "presetName", "author",  "hostTag",
                                                    "x-automation", "ns:meta",    "_v2",     "a.b",
                                                    "Z9",           "uiScale",    "uiWidth", "uiHeight"};
                return names[below (std::size (names))];
            }

            void addExtraProperties (juce::ValueTree& tree, int maxCount)
            {
                for (auto n = below ((std::uint64_t) maxCount + 1); n > 0; --n)
                {
                    if (below (20) == 0)
                    {
                        // Binary data: written as a base64: attribute.
                        juce::MemoryBlock bytes;
                        for (auto k = below (12); k > 0; --k)
                        {
                            const auto byte = (std::uint8_t) random();
                            bytes.append (&byte, 1);
                        }
                        tree.setProperty ("thumbnail", bytes, nullptr);
                    }
                    else
                    {
                        // The draws in the order the recording build made them (its arguments ran last
                        // to first): sequenced here, so that every compiler makes the same states.
                        const auto value = text();
                        tree.setProperty (extraName(), value, nullptr);
                    }
                }
            }

            juce::ValueTree extraChild (int depth)
            {
                static const char* const types[] = {"PARAM", "MIDI_CC", "Scene", "x.y-z"};
                juce::ValueTree child{types[below (std::size (types))]};

                if (child.hasType ("PARAM"))
                    child.setProperty ("id", below (2) == 0 ? "futureKnob" : "legacyDrive", nullptr);

                addExtraProperties (child, 3);

                if (depth < 4)
                    for (auto n = below (3); n > 0; --n)
                        child.appendChild (extraChild (depth + 1), nullptr);

                return child;
            }

            juce::ValueTree makeTree()
            {
                juce::ValueTree tree{below (50) == 0 ? "parameters" : "Parameters"};

                if (below (3) != 0)
                    addExtraProperties (tree, 4);

                std::vector<const char*> ids (std::begin (ParameterIDs::all), std::end (ParameterIDs::all));
                for (size_t i = ids.size() - 1; i > 0; --i)
                    std::swap (ids[i], ids[below (i + 1)]);

                for (auto* id : ids)
                {
                    juce::ValueTree child{"PARAM"};
                    child.setProperty ("id", id, nullptr);
                    child.setProperty ("value", -25.0 + 50.0 * unit(), nullptr);

                    if (below (10) == 0)
                        addExtraProperties (child, 2);

                    tree.appendChild (child, nullptr);
                }

                // A second child for a parameter: the first one is the parameter's.
                if (below (40) == 0)
                {
                    juce::ValueTree child{"PARAM"};
                    child.setProperty ("id", ParameterIDs::all[below (13)], nullptr);
                    child.setProperty ("value", 10.0 * unit(), nullptr);
                    tree.appendChild (child, nullptr);
                }

                if (below (2) == 0)
                    for (auto n = below (4); n > 0; --n)
                    {
                        const auto index = (int) below ((std::uint64_t) tree.getNumChildren() + 1);
                        tree.addChild (extraChild (2), index, nullptr);
                    }

                return tree;
            }

            std::mt19937_64 random;
        };

        // What a restore of the blob into a new instance leaves: every raw parameter value (bit for
        // bit), the editor size and the next save, which is also handed back.
        inline std::uint64_t outcomeOf (const juce::MemoryBlock& blob, juce::MemoryBlock& next)
        {
            TEVRAudioProcessor reader;
            reader.setStateInformation (blob.getData(), (int) blob.getSize());

            std::uint64_t hash = digest (nullptr, 0);

            for (auto* id : ParameterIDs::all)
            {
                const auto raw = reader.parameterState.getRawParameterValue (id)->load();
                hash = digest (&raw, sizeof (raw), hash);
            }

            const auto size = reader.getEditorSize();
            hash = digest (&size.width, sizeof (size.width), hash);
            hash = digest (&size.height, sizeof (size.height), hash);

            reader.getStateInformation (next);
            return digest (next.getData(), next.getSize(), hash);
        }
    } // namespace StateCorpus
} // namespace tevr
