/*
 * Draws the panel's knobs, text buttons and selector box in flat colours. JUCE calls these
 * overrides for components that have been given this look-and-feel, and each one reads hover and
 * toggle state from the component itself. Nothing is stored between calls, so layering comes only
 * from drawing order: a later opaque shape covers the earlier one.
 */
#include "editor/CustomLookAndFeel.h"

namespace tevr
{

    void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                  bool)
    {
        // The button's own state decides, so a lit button looks the same with the mouse over it.
        const auto r = juce::Rectangle<int> (0, 0, button.getWidth(), button.getHeight()).toFloat();

        if (button.isMouseOver (false))
        {
            g.setColour (juce::Colour (rimColour));
            g.fillRoundedRectangle (r, 3.0f);
        }

        // A button that is neither on nor hovered gets no fill at all, so the panel shows through
        // behind its text.
        if (button.getToggleState())
        {
            g.setColour (juce::Colour (litColour));
            g.fillRoundedRectangle (r, 3.0f);
        }
    }

    void CustomLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
    {
        // No body, frame or arrow: only the box's centred text shows over the panel.
    }

    void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
    {
        // The 4 pixel margin leaves room for the rim, whose 3 pixel stroke is centred on the
        // circle's edge. In a 60 by 60 area the radius is 26 and the rim reaches 27.5, still
        // inside the 30 available.
        const auto radius = (float) juce::jmin (width / 2, height / 2) - 4.0f;
        const auto centreX = (float) width * 0.5f + (float) x;
        const auto centreY = (float) height * 0.5f + (float) y;
        const juce::Rectangle<float> circle (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);

        g.setColour (juce::Colour (knobFace));
        g.fillEllipse (circle);

        g.setColour (juce::Colour (rimColour));
        g.drawEllipse (circle, 3.0f);

        juce::Path pointer;
        // Built around the origin and pointing straight up, so that angle 0 means twelve o'clock.
        // It covers the outer half of the radius.
        pointer.addRectangle (-1.0f, -radius, 2.0f, radius * 0.5f);

        const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
        // The rotation must come before the move to the centre, or the pointer would swing around
        // the component's corner.
        pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
        g.fillPath (pointer);

        if (slider.isMouseOverOrDragging (false))
        {
            g.setColour (juce::Colour (litColour));
            g.drawEllipse (circle, 3.0f);
        }
    }
} // namespace tevr
