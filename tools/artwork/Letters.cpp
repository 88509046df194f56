/*
 * Builds the shapes of a wordmark as vector paths: four capital letters, a plain bar and a small
 * valve figure for the hyphen. Each letter is fitted to the frame it is given, with y growing
 * downwards, while stroke width and corner cuts stay fixed. Frames of different sizes therefore
 * get equally heavy strokes, but a frame must be large enough to hold them. Nothing is drawn here;
 * the caller strokes or fills the returned path.
 */
#include "tools/artwork/Letters.h"

#include <initializer_list>

namespace tevr
{

    namespace Letters
    {
        namespace
        {
            constexpr float stem = 24.0f;
            constexpr float chamfer = 7.0f;

            // Joins the points in the order given and closes the outline back to the first, so
            // callers leave out the repeated end point.
            juce::Path polygon (std::initializer_list<juce::Point<float>> points)
            {
                juce::Path path;
                bool first = true;

                for (auto p : points)
                {
                    if (first)
                        path.startNewSubPath (p);
                    else
                        path.lineTo (p);

                    first = false;
                }

                path.closeSubPath();
                return path;
            }
        } // namespace

        // Traces the outline clockwise from the top left. The bar's upper corners and the foot are
        // chamfered, while the bar's lower corners stay square. The foot keeps a flat of 24 - 2 *
        // 7 = 10.
        juce::Path t (Frame f)
        {
            const auto cx = (f.left + f.right) * 0.5f;
            const auto barBottom = f.top + stem;

            return polygon ({{f.left + chamfer, f.top},
                             {f.right - chamfer, f.top},
                             {f.right, f.top + chamfer},
                             {f.right, barBottom},
                             {cx + stem * 0.5f, barBottom},
                             {cx + stem * 0.5f, f.bottom - chamfer},
                             {cx + stem * 0.5f - chamfer, f.bottom},
                             {cx - stem * 0.5f + chamfer, f.bottom},
                             {cx - stem * 0.5f, f.bottom - chamfer},
                             {cx - stem * 0.5f, barBottom},
                             {f.left, barBottom},
                             {f.left, f.top + chamfer}});
        }

        juce::Path e (Frame f)
        {
            const auto height = f.bottom - f.top;
            const auto armTop = f.top + stem;
            // Centres the middle arm, so the gaps above and below it are equal: a height of 100
            // puts the arm at 38 to 62, leaving 14 on each side. The three arms take 72, so the
            // frame must be taller than that for the gaps to open.
            const auto middleTop = f.top + (height - stem) * 0.5f;
            const auto middleBottom = middleTop + stem;
            const auto lowerArm = f.bottom - stem;
            const auto inner = f.left + stem;

            return polygon ({{f.left + chamfer, f.top},
                             {f.right, f.top},
                             {f.right, armTop},
                             {inner, armTop},
                             {inner, middleTop},
                             {f.right - 14.0f, middleTop},
                             {f.right - 14.0f, middleBottom},
                             {inner, middleBottom},
                             {inner, lowerArm},
                             {f.right, lowerArm},
                             {f.right, f.bottom},
                             {f.left + chamfer, f.bottom},
                             {f.left, f.bottom - chamfer},
                             {f.left, f.top + chamfer}});
        }

        juce::Path v (Frame f)
        {
            const auto cx = (f.left + f.right) * 0.5f;
            const auto footHalf = stem * 0.55f;

            // The inner apex sits where the two strokes, each one stem wide across, meet.
            const auto slope = (f.bottom - f.top) / ((cx - footHalf) - f.left);
            // Follows the inner edge, parallel to the outer one, from the top to the centre line.
            // In a frame 100 by 100 the slope is 100 / 36.8 = 2.72 and the apex lies at 23.6 *
            // 2.72, about 64. A width of 52.8 or less would leave no notch, as the two strokes'
            // tops would already meet.
            const auto innerApexY = f.top + (cx - (f.left + stem * 1.1f)) * slope;

            return polygon ({{f.left, f.top},
                             {f.left + stem * 1.1f, f.top},
                             {cx, innerApexY},
                             {f.right - stem * 1.1f, f.top},
                             {f.right, f.top},
                             {cx + footHalf, f.bottom},
                             {cx - footHalf, f.bottom}});
        }

        // Draws stem, bowl and leg as one outline and the opening in the bowl as a second. Both
        // run clockwise, so the opening appears as a hole under even-odd filling, not under
        // non-zero winding.
        juce::Path r (Frame f)
        {
            const auto inner = f.left + stem;
            const auto bowlBottom = f.top + (f.bottom - f.top) * 0.56f;
            const auto bowlMiddle = (f.top + bowlBottom) * 0.5f;
            const auto round = (bowlBottom - f.top) * 0.5f;

            juce::Path path;
            path.startNewSubPath (f.left + chamfer, f.top);
            path.lineTo (f.right - round, f.top);
            path.quadraticTo (f.right, f.top, f.right, bowlMiddle);
            path.quadraticTo (f.right, bowlBottom, f.right - round * 0.9f, bowlBottom);
            path.lineTo (f.right, f.bottom);
            path.lineTo (f.right - stem * 1.15f, f.bottom);
            // Shifting both ends of the leg by the same stem * 1.15 keeps its edges parallel. In a
            // frame 100 by 100 the right edge runs from x = 74.8 to 100 and the left edge from
            // 47.2 to 72.4.
            path.lineTo (f.right - round * 0.9f - stem * 1.15f, bowlBottom);
            path.lineTo (inner, bowlBottom);
            path.lineTo (inner, f.bottom - chamfer);
            path.lineTo (inner - chamfer, f.bottom);
            path.lineTo (f.left, f.bottom);
            path.lineTo (f.left, f.top + chamfer);
            path.closeSubPath();

            // The counter of the bowl.
            const auto counterTop = f.top + stem * 0.9f;
            // The same inset as at the top keeps the counter centred on bowlMiddle: with a height
            // of 100 it spans 21.6 to 34.4 around 28.
            const auto counterBottom = bowlBottom - stem * 0.9f;
            const auto counterRight = f.right - stem;
            const auto counterRound = (counterBottom - counterTop) * 0.5f;
            path.startNewSubPath (inner, counterTop);
            path.lineTo (counterRight - counterRound, counterTop);
            path.quadraticTo (counterRight, counterTop, counterRight, bowlMiddle);
            path.quadraticTo (counterRight, counterBottom, counterRight - counterRound, counterBottom);
            path.lineTo (inner, counterBottom);
            path.closeSubPath();

            return path;
        }

        juce::Path hyphenBar (Frame f)
        {
            // Cutting 0.3 of the height off each corner leaves 0.4 of it as the upright end: a bar
            // 20 high has cuts of 6 and ends of 8. The width must be at least 0.6 of the height,
            // or the cuts cross.
            const auto c = (f.bottom - f.top) * 0.3f;
            return polygon ({{f.left + c, f.top},
                             {f.right - c, f.top},
                             {f.right, f.top + c},
                             {f.right, f.bottom - c},
                             {f.right - c, f.bottom},
                             {f.left + c, f.bottom},
                             {f.left, f.bottom - c},
                             {f.left, f.top + c}});
        }

        // Takes the bottom centre of the figure and the height to scale to. The pins are bare line
        // segments with no area, so the path is meant to be stroked; a fill would lose them.
        juce::Path hyphenFigure (juce::Point<float> foot, float height)
        {
            // A small valve: socket, glass envelope with a domed top and a tip, plate, grid and heater.
            const auto unit = height / 85.0f;
            const auto x = [&] (float dx) { return foot.x + dx * unit; };
            // Offsets count upwards from the foot, hence the minus sign. At a height of 170 a unit
            // is 2, so y (84.0f), the top of the tip, lies 168 above the foot.
            const auto y = [&] (float dy) { return foot.y - dy * unit; };

            juce::Path path;

            // Socket with two pins.
            path.addRoundedRectangle (x (-26.0f), y (12.0f), 52.0f * unit, 12.0f * unit, 2.5f * unit);
            path.startNewSubPath (x (-10.0f), y (12.0f));
            path.lineTo (x (-10.0f), y (0.0f));
            path.startNewSubPath (x (10.0f), y (12.0f));
            path.lineTo (x (10.0f), y (0.0f));

            // Envelope.
            path.startNewSubPath (x (-20.0f), y (12.0f));
            path.lineTo (x (-20.0f), y (58.0f));
            // The two curves mirror each other about the centre. Their control points lie straight
            // above the walls and level with the crown, so the dome joins both without a kink.
            path.cubicTo (x (-20.0f), y (72.0f), x (-10.0f), y (78.0f), x (0.0f), y (78.0f));
            path.cubicTo (x (10.0f), y (78.0f), x (20.0f), y (72.0f), x (20.0f), y (58.0f));
            path.lineTo (x (20.0f), y (12.0f));

            // Exhaust tip on the dome.
            path.startNewSubPath (x (-3.0f), y (78.0f));
            path.lineTo (x (-2.0f), y (84.0f));
            path.lineTo (x (2.0f), y (84.0f));
            path.lineTo (x (3.0f), y (78.0f));

            // Plate.
            path.addRoundedRectangle (x (-11.0f), y (58.0f), 22.0f * unit, 30.0f * unit, 2.0f * unit);

            // Grid: a wire winding between the plate's sides.
            path.startNewSubPath (x (-6.0f), y (54.0f));
            // Each turn crosses to the right and back, then drops to where the next begins, 6
            // units lower. Four turns run from 54 down to 30, inside the plate's 58 to 28.
            for (int i = 0; i < 4; ++i)
            {
                const auto top = 54.0f - (float) i * 6.0f;
                path.lineTo (x (6.0f), y (top - 1.5f));
                path.lineTo (x (-6.0f), y (top - 3.0f));
                path.lineTo (x (-6.0f), y (top - 6.0f));
            }

            // Heater leads.
            path.startNewSubPath (x (-4.0f), y (28.0f));
            // The leads leave the plate's lower edge at 28 and dip to 18, which stays clear of the
            // socket's top at 12.
            path.lineTo (x (-4.0f), y (18.0f));
            path.lineTo (x (0.0f), y (22.0f));
            path.lineTo (x (4.0f), y (18.0f));
            path.lineTo (x (4.0f), y (28.0f));

            return path;
        }
    } // namespace Letters
} // namespace tevr
