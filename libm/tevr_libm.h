/* The maths functions of the sound: the same bits on every machine and platform (CMakeLists.txt
   says how). The sound's code calls these, never the C names (atan, sin, ...), which belong to the
   machine's own libm. */
#ifndef TEVR_LIBM_H
#define TEVR_LIBM_H

#ifdef __cplusplus
extern "C"
{
#endif

    double tevr_libm_acos (double);
    double tevr_libm_asin (double);
    double tevr_libm_atan (double);
    double tevr_libm_atan2 (double, double);
    double tevr_libm_cos (double);
    double tevr_libm_sin (double);
    void tevr_libm_sincos (double, double*, double*);
    double tevr_libm_tan (double);
    double tevr_libm_exp (double);
    double tevr_libm_expm1 (double);
    double tevr_libm_log (double);
    double tevr_libm_pow (double, double);
    double tevr_libm_tanh (double);
    double tevr_libm_hypot (double, double);
    float tevr_libm_atanf (float);
    float tevr_libm_tanhf (float);
    float tevr_libm_expm1f (float);
    float tevr_libm_expf (float);
    float tevr_libm_logf (float);
    float tevr_libm_powf (float, float);
    /* glibc's cexp, under the name its source gives it here. */
    _Complex double tevr_libm_cexp (_Complex double);

#ifdef __cplusplus
}

#include <complex>

/* For C++, the overloads std:: has, so that a float argument takes the float function as std::
   would: code written with std:: computes the same with these. */
namespace libm
{
    inline double acos (double x) noexcept { return tevr_libm_acos (x); }
    inline double atan (double x) noexcept { return tevr_libm_atan (x); }
    inline float atan (float x) noexcept { return tevr_libm_atanf (x); }
    inline double atan2 (double y, double x) noexcept { return tevr_libm_atan2 (y, x); }
    inline double cos (double x) noexcept { return tevr_libm_cos (x); }
    inline double sin (double x) noexcept { return tevr_libm_sin (x); }
    inline double tan (double x) noexcept { return tevr_libm_tan (x); }
    inline double tanh (double x) noexcept { return tevr_libm_tanh (x); }
    inline float tanh (float x) noexcept { return tevr_libm_tanhf (x); }
    inline double exp (double x) noexcept { return tevr_libm_exp (x); }
    inline float exp (float x) noexcept { return tevr_libm_expf (x); }
    inline double log (double x) noexcept { return tevr_libm_log (x); }
    inline float log (float x) noexcept { return tevr_libm_logf (x); }
    inline double pow (double x, double y) noexcept { return tevr_libm_pow (x, y); }
    inline float pow (float x, float y) noexcept { return tevr_libm_powf (x, y); }

    /** std::exp and std::abs of a complex number (C's cexp and cabs; glibc's cabs is hypot). */
    inline std::complex<double> exp (const std::complex<double>& z) noexcept
    {
        _Complex double c;
        __real__ c = z.real();
        __imag__ c = z.imag();
        const auto r = tevr_libm_cexp (c);
        return {__real__ r, __imag__ r};
    }
    inline double abs (const std::complex<double>& z) noexcept { return tevr_libm_hypot (z.real(), z.imag()); }
} // namespace libm
#endif

#endif
