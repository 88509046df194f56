/* Holds the maths functions the sound depends on to the results of Linux's libm, over the same
   seeded arguments (their useful ranges, then any bit pattern: NaNs, infinities, subnormals).

     libm-check hashes          one line per function: a hash of every result bit. Built on Linux
                                against the system's libm and on Windows against tevr_libm, the
                                two outputs must be equal.
     libm-check variant NAME    (built natively with tevr_libm's variants) counts the arguments
                                where the system's function and tevr_libm's NAME build differ:
                                sse2, fma or fma4, as the system chose for this processor. */

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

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

/* Three in four arguments from the function's useful range, the rest any bit pattern. */
static double argument (double lo, double hi) { return (next() & 3) != 0 ? uniform (lo, hi) : anyDouble(); }

/* A positive number of any magnitude, normal or subnormal. */
static double anyMagnitude (void) { return ldexp (uniform (1.0, 2.0), (int) (next() % 2100) - 1075); }

typedef double (*Unary) (double);
typedef double (*Binary) (double, double);
typedef float (*BinaryF) (float, float);
typedef float (*UnaryF) (float);

struct Function
{
    const char* name;
    Unary unary;
    Binary binary;
    BinaryF binaryf;
    double lo, hi;
    UnaryF unaryf;
};

static void arguments (const struct Function* f, int i, double* x, double* y, float* xf, float* yf)
{
    state =
        0x7e5a11ull * 1000003u + (uint64_t) i * 7919u + (uint64_t) (unsigned char) f->name[0] * 31u + strlen (f->name);

    if (f->unaryf != NULL)
    {
        *xf = (next() & 3) != 0 ? (float) uniform (f->lo, f->hi) : anyFloat();
    }
    else if (f->binaryf != NULL)
    {
        *xf = (next() & 3) != 0 ? (float) uniform (0.0, 40.0) : anyFloat();
        *yf = (next() & 3) != 0 ? (float) uniform (-12.0, 12.0) : anyFloat();
    }
    else if (f->binary != NULL)
    {
        const uint64_t kind = next() & 7;
        *x = kind == 0 ? anyDouble() : kind == 1 ? -floor (uniform (0.0, 9.0)) - 0.5 : uniform (0.0, 40.0);
        *y = kind == 1 ? floor (uniform (-9.0, 9.0)) : (next() & 3) != 0 ? uniform (-30.0, 30.0) : anyDouble();
    }
    else if (f->lo == 0.0)
    {
        *x = (next() & 3) != 0 ? anyMagnitude() : anyDouble();
    }
    else
    {
        *x = argument (f->lo, f->hi);
    }
}

static uint64_t bitsOf (double d)
{
    uint64_t b;
    memcpy (&b, &d, sizeof b);
    return b;
}

static double call (const struct Function* f, int i)
{
    double x = 0, y = 0;
    float xf = 0, yf = 0;
    arguments (f, i, &x, &y, &xf, &yf);

    if (f->unaryf != NULL)
        return (double) f->unaryf (xf);

    if (f->binaryf != NULL)
        return (double) f->binaryf (xf, yf);

    return f->binary != NULL ? f->binary (x, y) : f->unary (x);
}

#define UNARY(f, from, to)                                                                                             \
    {                                                                                                                  \
        .name = #f, .unary = f, .lo = from, .hi = to                                                                   \
    }
#define UNARYF(f, from, to)                                                                                            \
    {                                                                                                                  \
        .name = #f, .unaryf = f, .lo = from, .hi = to                                                                  \
    }

static const struct Function functions[] = {
    UNARY (atan, -60.0, 60.0),   UNARY (cos, -30.0, 30.0),       UNARY (exp, -750.0, 720.0),
    UNARY (log, 0.0, 0.0),       {.name = "pow", .binary = pow}, {.name = "powf", .binaryf = powf},
    UNARY (sin, -30.0, 30.0),    UNARY (tan, -4.0, 4.0),         UNARY (tanh, -25.0, 25.0),
    UNARYF (atanf, -60.0, 60.0), UNARYF (tanhf, -12.0, 12.0),
};
enum
{
    numFunctions = sizeof functions / sizeof functions[0]
};

static int hashes (void)
{
    for (int n = 0; n < numFunctions; ++n)
    {
        uint64_t hash = 0;

        for (int i = 0; i < argumentsPerFunction; ++i)
            hash = mix (hash ^ bitsOf (call (&functions[n], i)));

        printf ("%s %016llx\n", functions[n].name, (unsigned long long) hash);
    }

    return 0;
}

#ifdef TEVR_LIBM_VARIANTS
#define VARIANTS(name)                                                                                                 \
    double tevr_libm_##name##_sse2 (double), tevr_libm_##name##_fma (double), tevr_libm_##name##_fma4 (double);
VARIANTS (atan)
VARIANTS (cos)
VARIANTS (exp)
VARIANTS (log)
VARIANTS (sin)
VARIANTS (tan)
double tevr_libm_expm1_sse2 (double), tevr_libm_expm1_fma (double);
double tevr_libm_pow_sse2 (double, double), tevr_libm_pow_fma (double, double), tevr_libm_pow_fma4 (double, double);
float tevr_libm_powf_sse2 (float, float), tevr_libm_powf_fma (float, float);

/* Puts tevr_libm's build for the variant in the place of f's system function; 0 where glibc has
   a single build. glibc has no FMA4 build of expm1 and powf: those processors take the SSE2 one. */
static int useVariant (struct Function* f, const char* v)
{
    const int fma = strcmp (v, "fma") == 0, fma4 = strcmp (v, "fma4") == 0;
#define PICK(name) (fma ? tevr_libm_##name##_fma : fma4 ? tevr_libm_##name##_fma4 : tevr_libm_##name##_sse2)
#define PICK_NO_FMA4(name) (fma ? tevr_libm_##name##_fma : tevr_libm_##name##_sse2)

    if (strcmp (f->name, "atan") == 0)
        f->unary = PICK (atan);
    else if (strcmp (f->name, "cos") == 0)
        f->unary = PICK (cos);
    else if (strcmp (f->name, "exp") == 0)
        f->unary = PICK (exp);
    else if (strcmp (f->name, "log") == 0)
        f->unary = PICK (log);
    else if (strcmp (f->name, "sin") == 0)
        f->unary = PICK (sin);
    else if (strcmp (f->name, "tan") == 0)
        f->unary = PICK (tan);
    else if (strcmp (f->name, "pow") == 0)
        f->binary = PICK (pow);
    else if (strcmp (f->name, "powf") == 0)
        f->binaryf = PICK_NO_FMA4 (powf);
    else if (strcmp (f->name, "expm1") == 0)
        f->unary = PICK_NO_FMA4 (expm1);
    else
        return 0;

    return 1;
}

static int variant (const char* v)
{
    /* tanh calls expm1 through the dispatch: expm1 is held to the system's on its own. */
    const struct Function expm1Function = UNARY (expm1, -40.0, 710.0);
    int failed = 0;

    for (int n = 0; n <= numFunctions; ++n)
    {
        const struct Function* system = n < numFunctions ? &functions[n] : &expm1Function;
        struct Function ours = *system;
        if (!useVariant (&ours, v))
            continue;

        int differ = 0;
        double firstArgument = 0;

        for (int i = 0; i < argumentsPerFunction; ++i)
        {
            if (bitsOf (call (&ours, i)) != bitsOf (call (system, i)) && differ++ == 0)
            {
                double x = 0, y = 0;
                float xf = 0, yf = 0;
                arguments (&ours, i, &x, &y, &xf, &yf);
                firstArgument = ours.binaryf != NULL ? (double) xf : x;
            }
        }

        printf ("%-6s %-4s %d of %d differ%s", ours.name, v, differ, (int) argumentsPerFunction, differ ? "" : "\n");
        if (differ)
            printf (" (first at %a)\n", firstArgument);
        failed |= differ != 0;
    }

    return failed;
}
#endif

int main (int argc, char** argv)
{
    if (argc == 2 && strcmp (argv[1], "hashes") == 0)
        return hashes();

#ifdef TEVR_LIBM_VARIANTS
    if (argc == 3 && strcmp (argv[1], "variant") == 0)
        return variant (argv[2]);
#endif

    fprintf (stderr, "usage: libm-check hashes | variant sse2|fma|fma4\n");
    return 2;
}
