/* glibc writes its complex functions once for every type (its templates): these are the words
   that make the template the double one (glibc's math-type-macros-double.h, shortened). */
#include <float.h>
#define FLOAT double
#define CFLOAT _Complex double
#define M_DECL_FUNC(f) f
#define M_LIT(c) c
#define M_MLIT(c) c
#define M_NAN __builtin_nan ("")
#define M_HUGE_VAL (__builtin_huge_val())
#define M_MIN DBL_MIN
#define M_MAX DBL_MAX
#define M_MAX_EXP DBL_MAX_EXP
#define M_COPYSIGN copysign
#define M_FABS fabs
#define M_SINCOS __sincos
#define M_EXP __ieee754_exp
#define declare_mgen_alias(from, to)

/* The template orders the classes as glibc does (rcls >= FP_ZERO: finite), which the Windows C
   runtime's numbering does not: glibc's numbering, everywhere. */
#include <math.h>
#undef FP_NAN
#undef FP_INFINITE
#undef FP_ZERO
#undef FP_SUBNORMAL
#undef FP_NORMAL
#undef fpclassify
#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4
#define fpclassify(x) __builtin_fpclassify (FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, (x))
