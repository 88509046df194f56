/* The maths functions the sound depends on, computed on Windows exactly as Linux computes them:
   Debian's glibc sources (built by CMakeLists.txt in this folder) take the place of the C
   runtime's, whose results differ in the last bits. glibc picks a variant of each function by
   the processor it runs on (an FMA build where FMA and AVX2 are usable, an FMA4 build where
   FMA4 is, the SSE2 build otherwise), and those variants may differ in the last bit too, so the
   same choice is made here, once, on the first call. */

#include <stddef.h>

typedef double (*tevr_unary) (double);
typedef double (*tevr_binary) (double, double);
typedef float (*tevr_binaryf) (float, float);

#define TEVR_DECLARE(name, args)                                                                                       \
    double tevr_libm_##name##_sse2 args;                                                                               \
    double tevr_libm_##name##_fma args;                                                                                \
    double tevr_libm_##name##_fma4 args;

TEVR_DECLARE (atan, (double) )
TEVR_DECLARE (cos, (double) )
TEVR_DECLARE (exp, (double) )
TEVR_DECLARE (log, (double) )
TEVR_DECLARE (sin, (double) )
TEVR_DECLARE (tan, (double) )
TEVR_DECLARE (pow, (double, double) )
double tevr_libm_expm1_sse2 (double);
double tevr_libm_expm1_fma (double);
double tevr_libm_tanh (double);
float tevr_libm_atanf (float);
float tevr_libm_tanhf (float);
float tevr_libm_powf_sse2 (float, float);
float tevr_libm_powf_fma (float, float);

struct tevr_libm_table
{
    tevr_unary atan, cos, exp, expm1, log, sin, tan;
    tevr_binary pow;
    tevr_binaryf powf;
};

/* expm1 and powf have no FMA4 build in glibc: FMA4 processors take the SSE2 one. */
static const struct tevr_libm_table sse2 = {tevr_libm_atan_sse2,  tevr_libm_cos_sse2, tevr_libm_exp_sse2,
                                            tevr_libm_expm1_sse2, tevr_libm_log_sse2, tevr_libm_sin_sse2,
                                            tevr_libm_tan_sse2,   tevr_libm_pow_sse2, tevr_libm_powf_sse2};
static const struct tevr_libm_table fma4 = {tevr_libm_atan_fma4,  tevr_libm_cos_fma4, tevr_libm_exp_fma4,
                                            tevr_libm_expm1_sse2, tevr_libm_log_fma4, tevr_libm_sin_fma4,
                                            tevr_libm_tan_fma4,   tevr_libm_pow_fma4, tevr_libm_powf_sse2};
static const struct tevr_libm_table fma = {tevr_libm_atan_fma,  tevr_libm_cos_fma, tevr_libm_exp_fma,
                                           tevr_libm_expm1_fma, tevr_libm_log_fma, tevr_libm_sin_fma,
                                           tevr_libm_tan_fma,   tevr_libm_pow_fma, tevr_libm_powf_fma};

static const struct tevr_libm_table* chosen = NULL;

/* glibc's rule (its ifunc selectors): "usable" includes the system saving the AVX registers,
   which is what the compiler's CPU checks test too. */
static const struct tevr_libm_table* choose (void)
{
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2"))
        return &fma;

    if (__builtin_cpu_supports ("fma4"))
        return &fma4;

    return &sse2;
}

/* Lock-free and safe to race: every thread chooses the same table. */
static const struct tevr_libm_table* table (void)
{
    const struct tevr_libm_table* t = __atomic_load_n (&chosen, __ATOMIC_ACQUIRE);

    if (t == NULL)
    {
        t = choose();
        __atomic_store_n (&chosen, t, __ATOMIC_RELEASE);
    }

    return t;
}

double tevr_libm_expm1 (double x) { return table()->expm1 (x); }

#if TEVR_LIBM_C_NAMES
/* The C names: defined here, they are what every call in the binary links to. */
double atan (double x) { return table()->atan (x); }
float atanf (float x) { return tevr_libm_atanf (x); }
double cos (double x) { return table()->cos (x); }
double exp (double x) { return table()->exp (x); }
double log (double x) { return table()->log (x); }
double pow (double x, double y) { return table()->pow (x, y); }
float powf (float x, float y) { return table()->powf (x, y); }
double sin (double x) { return table()->sin (x); }
double tan (double x) { return table()->tan (x); }
double tanh (double x) { return tevr_libm_tanh (x); }
float tanhf (float x) { return tevr_libm_tanhf (x); }
#endif
