#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace tevr
{

    // The parameters as hosts see them, one row each: everything the processor builds from them (the
    // layout, the IDs, which changes it listens to, how the chain reads them) comes from this table.
    // Saved sessions and host automation refer to the IDs and host indices: never rename or reorder.
    namespace ParameterTable
    {
        enum class Kind
        {
            number, // a float in its units, on a (possibly skewed) range with a step
            choice, // an index into its names
            toggle  // off or on
        };

        // Which way a value reaches the chain.
        enum class Role
        {
            block,  // read at the start of every block
            tone,   // redesigns the tone filters when it changes
            quality // selects the oversampling when it changes
        };

        struct Range
        {
            float start, end, step, skew;
        };

        struct Choices
        {
            const char* const* names;
            int size;
        };

        struct Parameter
        {
            const char* id;
            const char* name;
            Kind kind;
            Range range;        // in raw units; a choice's or a toggle's is 0 to n - 1, step 1
            float defaultValue; // raw
            Role role;
            Choices choices; // a choice's names, in index order
        };

        constexpr Parameter number (const char* id, const char* name, Range range, float defaultValue, Role role)
        {
            return {id, name, Kind::number, range, defaultValue, role, {}};
        }

        template<size_t count>
        constexpr Parameter choice (const char* id, const char* name, const char* const (&names)[count],
                                    int defaultIndex, Role role)
        {
            const Range indices{0.0f, (float) (count - 1), 1.0f, 1.0f};
            return {id, name, Kind::choice, indices, (float) defaultIndex, role, {names, (int) count}};
        }

        constexpr Parameter toggle (const char* id, const char* name, Role role)
        {
            return {id, name, Kind::toggle, {0.0f, 1.0f, 1.0f, 1.0f}, 0.0f, role, {}};
        }

        // The skew that puts 5.0 at the middle of the travel: log (0.5) / log ((5 - 1) / (10 - 1)),
        // as the single-precision value 0x3F5AD145.
        inline constexpr Range driveRange{1.0f, 10.0f, 0.1f, 0.8547557f};
        inline constexpr Range toneRange{0.0f, 10.0f, 0.1f, 1.0f};
        inline constexpr Range xGainRange{0.0f, 10.0f, 0.01f, 1.0f};
        inline constexpr Range outVolRange{-20.0f, 12.0f, 0.1f, 1.0f};

        // The one list of mode names, in the order of the chain's modes: the editor's selector and its
        // tooltip and the tools read them from the parameter.
        inline constexpr const char* modeNames[] = {"Thick", "Normal", "Open"};

        // Host order: the index in this table is the host's parameter index.
        // clang-format off
    inline constexpr Parameter all[] = {
        number ("gain",       "Gain",                     driveRange,  3.0f, Role::block),
        choice ("mode",       "Mode",                     modeNames,   1,    Role::block),
        number ("bass",       "Bass",                     toneRange,   5.0f, Role::tone),
        number ("mid",        "Mid",                      toneRange,   5.0f, Role::tone),
        number ("treble",     "Treble",                   toneRange,   5.0f, Role::tone),
        number ("presence",   "Presence",                 toneRange,   5.0f, Role::tone),
        toggle ("bright",     "Bright",                                      Role::block),
        number ("tsXgain",    "X Gain",                   xGainRange,  0.0f, Role::block),
        number ("master",     "Master",                   driveRange,  5.0f, Role::block),
        number ("outVol",     "Output Volume",            outVolRange, 0.0f, Role::block),
        toggle ("hq",         "HQ",                                          Role::quality),
        toggle ("renderHQ",   "Render HQ",                                   Role::quality),
        toggle ("legacyTone", "Use Legacy Tone Controls",                    Role::tone),
    };
        // clang-format on

        inline constexpr auto size = std::size (all);

        // The version hint JUCE asks for; every parameter has existed since the first release.
        inline constexpr int versionHint = 1;

        /** The row of an ID. Evaluated at compile time, an unknown ID does not compile. */
        constexpr size_t indexOf (std::string_view id)
        {
            for (size_t i = 0; i < size; ++i)
                if (id == all[i].id)
                    return i;

            throw "not a parameter ID";
        }

        constexpr const Parameter& row (std::string_view id) { return all[indexOf (id)]; }
    } // namespace ParameterTable

    // The IDs by name, for code that refers to one parameter, and in host order.
    namespace ParameterIDs
    {
        namespace Detail
        {
            constexpr const char* idOf (std::string_view id) { return ParameterTable::row (id).id; }

            struct HostOrder
            {
                const char* ids[ParameterTable::size];
            };

            constexpr HostOrder hostOrder()
            {
                HostOrder order{};

                for (size_t i = 0; i < ParameterTable::size; ++i)
                    order.ids[i] = ParameterTable::all[i].id;

                return order;
            }

            inline constexpr HostOrder inHostOrder = hostOrder();
        } // namespace Detail

        inline constexpr const char* gain = Detail::idOf ("gain");
        inline constexpr const char* mode = Detail::idOf ("mode");
        inline constexpr const char* bass = Detail::idOf ("bass");
        inline constexpr const char* mid = Detail::idOf ("mid");
        inline constexpr const char* treble = Detail::idOf ("treble");
        inline constexpr const char* presence = Detail::idOf ("presence");
        inline constexpr const char* bright = Detail::idOf ("bright");
        inline constexpr const char* tsXgain = Detail::idOf ("tsXgain");
        inline constexpr const char* master = Detail::idOf ("master");
        inline constexpr const char* outVol = Detail::idOf ("outVol");
        inline constexpr const char* hq = Detail::idOf ("hq");
        inline constexpr const char* renderHQ = Detail::idOf ("renderHQ");
        inline constexpr const char* legacyTone = Detail::idOf ("legacyTone");

        // The index in this list is the host's parameter index.
        inline constexpr auto& all = Detail::inHostOrder.ids;
    } // namespace ParameterIDs
} // namespace tevr
