#pragma once

#include <array>
#include <cmath>
#include <utility>

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AmpChain.h"
#include "processor/ParameterTable.h"

namespace tevr
{

    /** The one place where the processor reads the parameters the chain uses: raw values through
        the parameter tree's atomics, fetched once here for every row of the table, never looked up
        by ID on the audio thread, and handed to the chain as the types it takes.
    */
    class ChainParameters
    {
    public:
        explicit ChainParameters (juce::AudioProcessorValueTreeState& state)
            : rawValues (fetch (state, std::make_index_sequence<ParameterTable::size>()))
        {
        }

        /** Read once per block: changes from other threads take effect between blocks. */
        AmpChain::Values readValues() noexcept
        {
            AmpChain::Values values;
            values.tsXgain = number<ParameterIDs::tsXgain, Role::block>();
            values.gain = number<ParameterIDs::gain, Role::block>();
            values.mode = choice<PreampMode, ParameterIDs::mode, Role::block>();
            values.bright = isOn<ParameterIDs::bright, Role::block>();
            values.master = number<ParameterIDs::master, Role::block>();
            values.outVol = number<ParameterIDs::outVol, Role::block>();
            return values;
        }

        ToneGains readTone() noexcept
        {
            return ToneGains::fromKnobs (
                number<ParameterIDs::bass, Role::tone>(), number<ParameterIDs::mid, Role::tone>(),
                number<ParameterIDs::treble, Role::tone>(), number<ParameterIDs::presence, Role::tone>(),
                isOn<ParameterIDs::legacyTone, Role::tone>());
        }

        Quality readQuality (bool offline) noexcept
        {
            return selectQuality (isOn<ParameterIDs::hq, Role::quality>(),
                                  isOn<ParameterIDs::renderHQ, Role::quality>(), offline);
        }

    private:
        using Kind = ParameterTable::Kind;
        using Role = ParameterTable::Role;

        // A host may send a non-finite value; the chain then keeps the last finite one it read, so
        // nothing downstream turns NaN.
        class RawValue
        {
        public:
            RawValue (juce::AudioProcessorValueTreeState& state, const char* id)
                : source (*state.getRawParameterValue (id))
                , lastFinite (source.load())
            {
            }

            float read() noexcept
            {
                const auto value = source.load();

                if (std::isfinite (value))
                    lastFinite = value;

                return lastFinite;
            }

        private:
            std::atomic<float>& source;
            float lastFinite;
        };

        template<size_t... index>
        static std::array<RawValue, ParameterTable::size> fetch (juce::AudioProcessorValueTreeState& state,
                                                                 std::index_sequence<index...>)
        {
            return {RawValue (state, ParameterTable::all[index].id)...};
        }

        // The row is found at compile time; reading a parameter as another kind, or on another path
        // than its role says (its changes would go unheard), does not compile.
        template<const char* const& id, Kind kind, Role role> float read() noexcept
        {
            constexpr auto index = ParameterTable::indexOf (id);
            static_assert (ParameterTable::all[index].kind == kind, "read as the kind the table gives");
            static_assert (ParameterTable::all[index].role == role, "read on the path the table gives");
            return rawValues[index].read();
        }

        template<const char* const& id, Role role> float number() noexcept { return read<id, Kind::number, role>(); }

        // Raw values of switches are 0 or 1 (the range snaps them).
        template<const char* const& id, Role role> bool isOn() noexcept
        {
            return read<id, Kind::toggle, role>() >= 0.5f;
        }

        // The choice's index as the chain's enumeration, whose values follow the table's names.
        template<typename Enum, const char* const& id, Role role> Enum choice() noexcept
        {
            constexpr auto lastIndex = ParameterTable::row (id).choices.size - 1;
            return (Enum) juce::jlimit (0, lastIndex, juce::roundToInt (read<id, Kind::choice, role>()));
        }

        std::array<RawValue, ParameterTable::size> rawValues;

        static_assert (ParameterTable::row (ParameterIDs::mode).choices.size == (int) PreampMode::open + 1,
                       "one preamp mode for every name of the mode parameter");
    };
} // namespace tevr
