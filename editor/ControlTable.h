#pragma once

#include <juce_graphics/juce_graphics.h>

#include "processor/ParameterTable.h"

namespace tevr
{

    // Every control of the panel, in the order the editor adds them (back to front): the parameter it
    // drives, what it is, where it sits in design coordinates, and what it says. The editor builds
    // and places its controls from this table, the panel paints the knob captions from it, and the
    // editor tests check against it.
    namespace ControlTable
    {
        enum class Kind
        {
            knob,       // white rotary knob, value shown only in its pop-up bubble
            selector,   // the mode box, its items the parameter's choices
            textSwitch, // text button that lights up while on
            toggle,     // tick box with its text beside it
            slider      // vertical output slider with a text box above
        };

        // A knob's caption is painted by the panel in its own box above the knob, with its own letter
        // spacing (the boxes are not all centred on the knobs); a switch or toggle shows it as its text.
        struct Caption
        {
            Caption() = default;
            Caption (const char* ownText)
                : text (ownText)
            {
            }
            Caption (const char* paintedText, juce::Rectangle<float> box, float kerning)
                : text (paintedText)
                , panelBox (box)
                , extraKerning (kerning)
            {
            }

            const char* text = "";
            juce::Rectangle<float> panelBox;
            float extraKerning = 0.0f;
        };

        struct Control
        {
            const char* parameterID;
            Kind kind;
            juce::Rectangle<int> bounds;
            Caption caption;
            const char* tooltip;
        };

        // The editor completes the selector's tooltip with the crossover of each choice.
        inline constexpr const char* modeTooltip = "Switches multiband crossover point.";
        inline constexpr const char* hqTooltip = "Enables 4x oversampling with minimal latency";
        inline constexpr const char* renderHQTooltip =
            "Enables 4x oversampling during rendering, using higher quality filters with fully linear phase";

        // clang-format off
    inline const Control controls[] = {
        // parameter               kind              design bounds         caption: text, panel box, extra kerning                   tooltip
        {ParameterIDs::gain,       Kind::knob,       {150, 327,  75,  75}, {"GAIN",     {153.0f, 302.0f, 75.0f, 25.0f},  0.21f},     ""},
        {ParameterIDs::tsXgain,    Kind::knob,       { 50, 327,  75,  75}, {"X",        { 53.0f, 302.0f, 75.0f, 25.0f},  0.21f},     ""},
        {ParameterIDs::mode,       Kind::selector,   {350, 260, 100,  25}, {},                                                       modeTooltip},
        {ParameterIDs::bass,       Kind::knob,       {250, 327,  75,  75}, {"BASS",     {252.0f, 302.0f, 75.0f, 25.0f},  0.21f},     ""},
        {ParameterIDs::mid,        Kind::knob,       {350, 327,  75,  75}, {"MID",      {350.0f, 302.0f, 75.0f, 25.0f},  0.22f},     ""},
        {ParameterIDs::treble,     Kind::knob,       {450, 327,  75,  75}, {"TREBLE",   {449.0f, 302.0f, 75.0f, 25.0f},  0.105f},    ""},
        {ParameterIDs::presence,   Kind::knob,       {550, 327,  75,  75}, {"PRESENCE", {538.0f, 302.0f, 91.0f, 25.0f}, -0.035f},    ""},
        {ParameterIDs::bright,     Kind::textSwitch, {600, 260,  62,  24}, {"BRIGHT"},                                               ""},
        {ParameterIDs::master,     Kind::knob,       {650, 327,  75,  75}, {"MASTER",   {647.0f, 302.0f, 75.0f, 25.0f},  0.14f},     ""},
        {ParameterIDs::outVol,     Kind::slider,     {718,  28,  46, 125}, {},                                                       ""},
        {ParameterIDs::hq,         Kind::textSwitch, { 20, 460,  48,  32}, {"HQ"},                                                   hqTooltip},
        {ParameterIDs::renderHQ,   Kind::textSwitch, {100, 460, 104,  32}, {"HQ Rendering"},                                         renderHQTooltip},
        {ParameterIDs::legacyTone, Kind::toggle,     {625, 450, 120,  50}, {"Use v1.0 tone controls"},                               ""},
    };
        // clang-format on
    } // namespace ControlTable
} // namespace tevr
