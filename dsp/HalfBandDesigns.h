#pragma once

#include <vector>

namespace tevr
{
    /** The half-band low-pass designs of the oversampling stages: JUCE's FilterDesign<float>
        methods for them, operation for operation, with the maths functions taken from libm/ so
        that the coefficients are the same on every machine. Both allocate.
    */
    namespace halfBandDesign
    {
        /** designFIRLowpassHalfBandEquirippleMethod: the taps of the linear-phase FIR, in order. */
        std::vector<float> equirippleFir (float normalisedTransitionWidth, float amplitudedB);

        /** designIIRLowpassHalfBandPolyphaseAllpassMethod: the coefficient of each first-order
            allpass section in z^-2, those of the direct path, then those of the delayed path
            (which starts with a z^-1 of its own).
        */
        struct PolyphaseAllpass
        {
            std::vector<float> direct, delayed;
        };

        PolyphaseAllpass polyphaseIirAllpass (float normalisedTransitionWidth, float stopbandAmplitudedB);
    } // namespace halfBandDesign
} // namespace tevr
