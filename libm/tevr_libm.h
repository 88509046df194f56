/* The maths functions of the sound: the same bits on every machine and platform (CMakeLists.txt
   says how). The sound's code calls these; the C names (atan, sin, ...) reach the same functions
   from code that is not ours, such as JUCE's filter designs. */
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

#ifdef __cplusplus
}

/* For C++, the overloads std:: has, so that a float argument takes the float function as before. */
namespace libm
{
    inline double atan (double x) noexcept { return tevr_libm_atan (x); }
    inline float atan (float x) noexcept { return tevr_libm_atanf (x); }
    inline double tanh (double x) noexcept { return tevr_libm_tanh (x); }
    inline float tanh (float x) noexcept { return tevr_libm_tanhf (x); }
    inline double tan (double x) noexcept { return tevr_libm_tan (x); }
    inline double pow (double x, double y) noexcept { return tevr_libm_pow (x, y); }
} // namespace libm
#endif

#endif
