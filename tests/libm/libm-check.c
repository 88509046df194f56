/* tevr_libm's functions over the same seeded arguments (their useful ranges, then any bit pattern:
   NaNs, infinities, subnormals).

     libm-check hashes     one line per function: a hash of every result bit. Every build (Linux,
                           Windows, aarch64) and every machine must print the same lines.
     libm-check compare    (Linux) counts, per function, the arguments where tevr_libm and the
                           system's libm differ (NaNs all count as one). Under glibc's baseline variants
                           (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4) there must be none:
                           tevr_libm is that code path, bit for bit.

   Built with TEVR_LIBM_CHECK_NO_MAIN, it lends its arguments to other programs (tests/golden). */

#include "tevr_libm.h"

#include <complex.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef __linux__
#include <dlfcn.h>
#endif

enum
{
    argumentsPerFunction = 400000
};

static uint64_t state;

static uint64_t mix (uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static uint64_t next (void) { return mix (state += 0x9e3779b97f4a7c15ull); }

static double uniform (double lo, double hi) { return lo + (hi - lo) * (double) (next() >> 11) * 0x1.0p-53; }

static double anyDouble (void)
{
    double d;
    uint64_t bits = next();
    memcpy (&d, &bits, sizeof d);
    return d;
}

static float anyFloat (void)
{
    float f;
    uint32_t bits = (uint32_t) next();
    memcpy (&f, &bits, sizeof f);
    return f;
}

/* Three in four arguments from the function's useful range, the rest any bit pattern; a range
   from 0 to 0 means a positive number of any magnitude, normal or subnormal. */
static double argument (double lo, double hi)
{
    if ((next() & 3) == 0)
        return anyDouble();
    if (lo == 0.0 && hi == 0.0)
    {
        /* In two statements: the order of a call's arguments is the compiler's choice. */
        const double mantissa = uniform (1.0, 2.0);
        return ldexp (mantissa, (int) (next() % 2100) - 1075);
    }
    return uniform (lo, hi);
}

static float argumentf (double lo, double hi)
{
    if ((next() & 3) == 0)
        return anyFloat();
    if (lo == 0.0 && hi == 0.0)
    {
        const double mantissa = uniform (1.0, 2.0);
        return (float) ldexp (mantissa, (int) (next() % 280) - 150);
    }
    return (float) uniform (lo, hi);
}

enum Kind
{
    unary,
    binary,
    unaryf,
    binaryf,
    sincosKind,
    complexKind
};

struct Function
{
    const char* name;
    enum Kind kind;
    void* ours;
    double lo, hi;
};

typedef double (*Unary) (double);
typedef double (*Binary) (double, double);
typedef float (*UnaryF) (float);
typedef float (*BinaryF) (float, float);
typedef void (*SinCos) (double, double*, double*);
typedef double complex (*Complex) (double complex);

/* The function's two results (the second one 0 where it has one) for argument i. */
static void call (const struct Function* f, void* function, int i, double result[2])
{
    state = 0x7e5a11ull * 1000003u + (uint64_t) i * 7919u + (uint64_t) (unsigned char) f->name[0] * 31u +
            strlen (f->name) + (uint64_t) (unsigned char) f->name[strlen (f->name) - 1];
    result[1] = 0.0;

    switch (f->kind)
    {
        case unary:
            result[0] = ((Unary) function) (argument (f->lo, f->hi));
            break;
        case unaryf:
            result[0] = ((UnaryF) function) (argumentf (f->lo, f->hi));
            break;
        case binary:
            if (strcmp (f->name, "pow") == 0)
            {
                /* Mostly the sound's use, then negative bases with integer exponents. */
                const uint64_t kind = next() & 7;
                const double x = kind == 0   ? anyDouble()
                                 : kind == 1 ? -floor (uniform (0.0, 9.0)) - 0.5
                                             : uniform (0.0, 40.0);
                const double y = kind == 1 ? floor (uniform (-9.0, 9.0)) : argument (-30.0, 30.0);
                result[0] = ((Binary) function) (x, y);
            }
            else
            {
                const double x = argument (f->lo, f->hi);
                result[0] = ((Binary) function) (x, argument (f->lo, f->hi));
            }
            break;
        case binaryf:
        {
            const float x = argumentf (0.0, 40.0);
            result[0] = ((BinaryF) function) (x, argumentf (-12.0, 12.0));
            break;
        }
        case sincosKind:
            ((SinCos) function) (argument (f->lo, f->hi), &result[0], &result[1]);
            break;
        case complexKind:
        {
            /* Built by its parts: arithmetic would mix infinities and NaNs between them. */
            double parts[2];
            parts[0] = argument (f->lo, f->hi);
            parts[1] = argument (-30.0, 30.0);
            double complex z;
            memcpy (&z, parts, sizeof z);
            z = ((Complex) function) (z);
            memcpy (result, &z, sizeof z);
            break;
        }
    }
}

/* Every NaN counts as one: the NaN that arithmetic makes from numbers (0/0, inf - inf) has its
   sign set on x86-64 and clear on aarch64, and glibc's wrappers return yet another. */
static uint64_t bitsOf (double d)
{
    uint64_t b;
    memcpy (&b, &d, sizeof b);
    return d != d ? 0x7ff8000000000000ull : b;
}

#define FUNCTION(f, k, from, to)                                                                                       \
    {                                                                                                                  \
#f, k, (void*) tevr_libm_##f, from, to                                                                         \
    }

static const struct Function functions[] = {
    FUNCTION (acos, unary, -1.1, 1.1),
    FUNCTION (asin, unary, -1.1, 1.1),
    FUNCTION (atan, unary, -60.0, 60.0),
    FUNCTION (atan2, binary, -10.0, 10.0),
    FUNCTION (cos, unary, -30.0, 30.0),
    FUNCTION (sin, unary, -30.0, 30.0),
    FUNCTION (sincos, sincosKind, -30.0, 30.0),
    FUNCTION (tan, unary, -4.0, 4.0),
    FUNCTION (exp, unary, -750.0, 720.0),
    FUNCTION (expm1, unary, -40.0, 710.0),
    FUNCTION (log, unary, 0.0, 0.0),
    FUNCTION (pow, binary, 0.0, 0.0),
    FUNCTION (tanh, unary, -25.0, 25.0),
    FUNCTION (hypot, binary, -1.0e3, 1.0e3),
    FUNCTION (cexp, complexKind, -750.0, 720.0),
    FUNCTION (atanf, unaryf, -60.0, 60.0),
    FUNCTION (tanhf, unaryf, -12.0, 12.0),
    FUNCTION (expm1f, unaryf, -20.0, 90.0),
    FUNCTION (expf, unaryf, -110.0, 90.0),
    FUNCTION (logf, unaryf, 0.0, 0.0),
    FUNCTION (powf, binaryf, 0.0, 0.0),
};

enum
{
    numFunctions = sizeof functions / sizeof functions[0]
};

#ifndef TEVR_LIBM_CHECK_NO_MAIN
static int hashes (void)
{
    for (int n = 0; n < numFunctions; ++n)
    {
        uint64_t hash = 0;

        for (int i = 0; i < argumentsPerFunction; ++i)
        {
            double result[2];
            call (&functions[n], functions[n].ours, i, result);
            hash = mix (mix (hash ^ bitsOf (result[0])) ^ bitsOf (result[1]));
        }

        printf ("%s %016llx\n", functions[n].name, (unsigned long long) hash);
    }

    return 0;
}

#ifdef __linux__
static int compare (void)
{
    void* libm = dlopen ("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (libm == NULL)
    {
        fprintf (stderr, "libm-check: %s\n", dlerror());
        return 2;
    }

    int failed = 0;

    for (int n = 0; n < numFunctions; ++n)
    {
        const struct Function* f = &functions[n];
        void* system = dlsym (libm, f->name);
        if (system == NULL)
        {
            fprintf (stderr, "libm-check: the system's libm has no %s\n", f->name);
            return 2;
        }

        int differ = 0;
        for (int i = 0; i < argumentsPerFunction; ++i)
        {
            double ours[2], theirs[2];
            call (f, f->ours, i, ours);
            call (f, system, i, theirs);
            differ += bitsOf (ours[0]) != bitsOf (theirs[0]) || bitsOf (ours[1]) != bitsOf (theirs[1]);
        }

        printf ("%-6s %d of %d differ\n", f->name, differ, (int) argumentsPerFunction);
        failed |= differ != 0;
    }

    return failed;
}
#endif

int main (int argc, char** argv)
{
    if (argc == 2 && strcmp (argv[1], "hashes") == 0)
        return hashes();

#ifdef __linux__
    if (argc == 2 && strcmp (argv[1], "compare") == 0)
        return compare();
#endif

    fprintf (stderr, "usage: libm-check hashes | compare\n");
    return 2;
}
#else
int tevr_libm_check_functions (void) { return numFunctions; }

int tevr_libm_check_arguments (void) { return argumentsPerFunction; }

const char* tevr_libm_check_name (int function) { return functions[function].name; }

/* The bits of function's two results for argument i, each NaN as one, as the hashes take them. */
void tevr_libm_check_result_bits (int function, int i, uint64_t bits[2])
{
    double result[2];
    call (&functions[function], functions[function].ours, i, result);
    bits[0] = bitsOf (result[0]);
    bits[1] = bitsOf (result[1]);
}
#endif
