/* The C names of the library's functions. Where the library is linked whole, every call in the
   binary (JUCE's included) resolves to these; the compiler turns each into a jump. cexp is glibc's
   own name for it (its source defines it as tevr_libm_cexp), declared here without <complex.h>. */
#include "tevr_libm.h"

_Complex double tevr_libm_cexp (_Complex double);

double acos (double x) { return tevr_libm_acos (x); }
double asin (double x) { return tevr_libm_asin (x); }
double atan (double x) { return tevr_libm_atan (x); }
double atan2 (double y, double x) { return tevr_libm_atan2 (y, x); }
double cos (double x) { return tevr_libm_cos (x); }
double sin (double x) { return tevr_libm_sin (x); }
void sincos (double x, double* s, double* c) { tevr_libm_sincos (x, s, c); }
#ifdef _WIN32
/* mingw-w64 keeps sincos, sincosf and sincosl in one object, which would clash with the sincos
   above: defining all three keeps it out. The float and long double ones are not the sound's; the
   C runtime computes them (built with -fno-builtin, so these are not merged back into calls to
   themselves). */
float sinf (float);
float cosf (float);
long double sinl (long double);
long double cosl (long double);
void sincosf (float x, float* s, float* c)
{
    *s = sinf (x);
    *c = cosf (x);
}
void sincosl (long double x, long double* s, long double* c)
{
    *s = sinl (x);
    *c = cosl (x);
}
#endif
double tan (double x) { return tevr_libm_tan (x); }
double exp (double x) { return tevr_libm_exp (x); }
double expm1 (double x) { return tevr_libm_expm1 (x); }
double log (double x) { return tevr_libm_log (x); }
double pow (double x, double y) { return tevr_libm_pow (x, y); }
double tanh (double x) { return tevr_libm_tanh (x); }
double hypot (double x, double y) { return tevr_libm_hypot (x, y); }
double cabs (_Complex double z) { return tevr_libm_hypot (__real__ z, __imag__ z); }
_Complex double cexp (_Complex double z) { return tevr_libm_cexp (z); }
float atanf (float x) { return tevr_libm_atanf (x); }
float tanhf (float x) { return tevr_libm_tanhf (x); }
float expm1f (float x) { return tevr_libm_expm1f (x); }
float expf (float x) { return tevr_libm_expf (x); }
float logf (float x) { return tevr_libm_logf (x); }
float powf (float x, float y) { return tevr_libm_powf (x, y); }
