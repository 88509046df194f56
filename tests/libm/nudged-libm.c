/* Preloaded into a program (LD_PRELOAD), the machine's libm with every result of its maths
   functions moved one step towards +infinity: a program whose output does not move under it takes
   none of those functions from the system. */
#define _GNU_SOURCE
#include <complex.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static void* next (const char* name)
{
    void* f = dlsym (RTLD_NEXT, name);
    if (f == NULL)
    {
        fprintf (stderr, "nudged-libm: no %s after this library\n", name);
        abort();
    }
    return f;
}

#define UNARY(type, name, step)                                                                                        \
    type name (type x)                                                                                                 \
    {                                                                                                                  \
        static type (*f) (type);                                                                                       \
        if (f == NULL)                                                                                                 \
            f = (type (*) (type)) next (#name);                                                                        \
        return step (f (x), INFINITY);                                                                                 \
    }

#define BINARY(type, name, step)                                                                                       \
    type name (type x, type y)                                                                                         \
    {                                                                                                                  \
        static type (*f) (type, type);                                                                                 \
        if (f == NULL)                                                                                                 \
            f = (type (*) (type, type)) next (#name);                                                                  \
        return step (f (x, y), INFINITY);                                                                              \
    }

#define BOTH_UNARY(name) UNARY (double, name, nextafter) UNARY (float, name##f, nextafterf)
#define BOTH_BINARY(name) BINARY (double, name, nextafter) BINARY (float, name##f, nextafterf)

BOTH_UNARY (acos)
BOTH_UNARY (asin)
BOTH_UNARY (atan)
BOTH_UNARY (cos)
BOTH_UNARY (sin)
BOTH_UNARY (tan)
BOTH_UNARY (cosh)
BOTH_UNARY (sinh)
BOTH_UNARY (tanh)
BOTH_UNARY (exp)
BOTH_UNARY (exp2)
BOTH_UNARY (exp10)
BOTH_UNARY (expm1)
BOTH_UNARY (log)
BOTH_UNARY (log2)
BOTH_UNARY (log10)
BOTH_UNARY (log1p)
BOTH_UNARY (cbrt)
BOTH_BINARY (atan2)
BOTH_BINARY (pow)
BOTH_BINARY (hypot)

void sincos (double x, double* s, double* c)
{
    static void (*f) (double, double*, double*);
    if (f == NULL)
        f = (void (*) (double, double*, double*)) next ("sincos");
    f (x, s, c);
    *s = nextafter (*s, INFINITY);
    *c = nextafter (*c, INFINITY);
}

void sincosf (float x, float* s, float* c)
{
    static void (*f) (float, float*, float*);
    if (f == NULL)
        f = (void (*) (float, float*, float*)) next ("sincosf");
    f (x, s, c);
    *s = nextafterf (*s, INFINITY);
    *c = nextafterf (*c, INFINITY);
}

double cabs (double complex z)
{
    static double (*f) (double complex);
    if (f == NULL)
        f = (double (*) (double complex)) next ("cabs");
    return nextafter (f (z), INFINITY);
}

double complex cexp (double complex z)
{
    static double complex (*f) (double complex);
    if (f == NULL)
        f = (double complex (*) (double complex)) next ("cexp");
    const double complex r = f (z);
    return CMPLX (nextafter (creal (r), INFINITY), nextafter (cimag (r), INFINITY));
}
