/* The word access of glibc's math_private.h that the sources built here use, for IEEE numbers
   on a little-endian machine. */
#ifndef TEVR_LIBM_MATH_PRIVATE_H
#define TEVR_LIBM_MATH_PRIVATE_H

#include <stdint.h>
#include <stdbool.h>
#include <float.h>
#include <math.h>

/* Gives access to a double's bits as two 32-bit words, by writing one member and reading the
   other, which GCC and Clang define for unions. For example 1.0 is 0x3FF0000000000000, so msw is
   0x3FF00000 and lsw is 0. */
typedef union
{
    double value;
    struct
    {
        /* The low word must come first: on a little-endian machine it lies at the lower address.
           Swapping the two fields would exchange the halves in every macro below. */
        uint32_t lsw;
        /* Holds the sign bit, the 11 exponent bits and the top 20 mantissa bits, so sign and
           magnitude can be judged from this word alone. */
        uint32_t msw;
    } parts;
} ieee_double_shape_type;

/* The high word goes to the first argument and the low word to the second. d is evaluated once,
   into a local union. Each macro here gives that local a name of its own, so that an argument is
   not captured by it; callers must avoid those names too. */
#define EXTRACT_WORDS(ix0, ix1, d)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_double_shape_type ew_u;                                                                                   \
        ew_u.value = (d);                                                                                              \
        (ix0) = ew_u.parts.msw;                                                                                        \
        (ix1) = ew_u.parts.lsw;                                                                                        \
    } while (0)
/* The stored word is unsigned. Assigned to a signed 32-bit variable, it becomes negative when d
   has its sign bit set: -2.0 gives 0xC0000000. Masking with 0x7fffffff leaves the word of the
   absolute value. */
#define GET_HIGH_WORD(i, d)                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_double_shape_type gh_u;                                                                                   \
        gh_u.value = (d);                                                                                              \
        (i) = gh_u.parts.msw;                                                                                          \
    } while (0)
/* Yields the lower 32 mantissa bits, which carry neither sign nor exponent; they are 0 for short
   values such as 1.5. */
#define GET_LOW_WORD(i, d)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_double_shape_type gl_u;                                                                                   \
        gl_u.value = (d);                                                                                              \
        (i) = gl_u.parts.lsw;                                                                                          \
    } while (0)
/* d is both read and written, so it must be an assignable double that already has a value: its low
   word is kept. Setting 0x40000000 on 1.5 (high word 0x3FF80000, low word 0) gives 2.0. */
#define SET_HIGH_WORD(d, v)                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_double_shape_type sh_u;                                                                                   \
        sh_u.value = (d);                                                                                              \
        sh_u.parts.msw = (v);                                                                                          \
        (d) = sh_u.value;                                                                                              \
    } while (0)

/* The single-precision counterpart: one 32-bit word holds the whole number, so word order plays no
   part. 1.0f reads as 0x3F800000. */
typedef union
{
    float value;
    uint32_t word;
} ieee_float_shape_type;

/* Copies the bits and converts nothing: 1.0f yields 0x3F800000, not 1. */
#define GET_FLOAT_WORD(i, d)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_float_shape_type gf_u;                                                                                    \
        gf_u.value = (d);                                                                                              \
        (i) = gf_u.word;                                                                                               \
    } while (0)
/* Replaces all 32 bits, so unlike SET_HIGH_WORD it does not read d first, and d may be
   uninitialised. */
#define SET_FLOAT_WORD(d, i)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        ieee_float_shape_type sf_u;                                                                                    \
        sf_u.word = (i);                                                                                               \
        (d) = sf_u.value;                                                                                              \
    } while (0)

#include <math-barriers.h>

/* glibc's <math.h> declares the internal names of its functions too; the C runtime's does not. */
extern double __expm1 (double);
/* The prototype matters for more than tidiness: without it, older C rules would assume an int
   result and the returned float would be misread. */
extern float __expm1f (float);
extern double __ieee754_exp (double);
/* Returns nothing; the sine is stored through the first pointer and the cosine through the second. */
extern void __sincos (double, double*, double*);

#endif
