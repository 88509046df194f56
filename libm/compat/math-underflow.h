/*
 * Makes a function's tiny result set the underflow flag, which an exactly computed subnormal might
 * not do by itself. A value below the smallest normal number of its type is squared, and the
 * product goes to math_force_eval, whose only purpose is to keep that multiplication in the
 * program. The complex form applies the same check to each part.
 */
#ifndef TEVR_LIBM_MATH_UNDERFLOW_H
#define TEVR_LIBM_MATH_UNDERFLOW_H
#include <float.h>
#include <math.h>
#include <math-barriers.h>
/* Raises underflow for a tiny result, as glibc does; the value is unchanged. */
#define tevr_min_of_type(x) (sizeof (x) == sizeof (float) ? FLT_MIN : DBL_MIN)
/* With a double of 1e-310, below DBL_MIN (about 2.2e-308), the square of about 1e-620 cannot be
   represented and underflows. Zero also passes the test, but 0 * 0 is exact and raises nothing; a
   NaN fails the comparison. A float is widened to double for the fabs, which is exact, so the one
   builtin serves both types. The argument is evaluated once, into fu_tmp, so it must not itself
   mention a variable of that name. */
#define math_check_force_underflow(x)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        __typeof (x) fu_tmp = (x);                                                                                     \
        if (__builtin_fabs (fu_tmp) < tevr_min_of_type (fu_tmp))                                                       \
        {                                                                                                              \
            __typeof (fu_tmp) fu_tmp2 = fu_tmp * fu_tmp;                                                               \
            math_force_eval (fu_tmp2);                                                                                 \
        }                                                                                                              \
    } while (0)
/* Skips the fabs, so x must not be negative: every negative number would pass the comparison, and
   a large one such as -1e300 would overflow when squared and raise the wrong flag. */
#define math_check_force_underflow_nonneg(x)                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        __typeof (x) fu_tmp = (x);                                                                                     \
        if (fu_tmp < tevr_min_of_type (fu_tmp))                                                                        \
        {                                                                                                              \
            __typeof (fu_tmp) fu_tmp2 = fu_tmp * fu_tmp;                                                               \
            math_force_eval (fu_tmp2);                                                                                 \
        }                                                                                                              \
    } while (0)
/* The copy is called fc_tmp, not fu_tmp, because the inner macro declares its own fu_tmp and would
   otherwise initialise that variable from itself. */
#define math_check_force_underflow_complex(x)                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        __typeof (x) fc_tmp = (x);                                                                                     \
        math_check_force_underflow (__real__ fc_tmp);                                                                  \
        math_check_force_underflow (__imag__ fc_tmp);                                                                  \
    } while (0)
#endif
