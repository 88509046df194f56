/* Preloaded into a program (LD_PRELOAD), the machine's libm with every result of its maths
   functions moved by about a millionth (2^-20 of it, or to the next number up from zero): a program
   whose output does not move under it takes none of those functions from the system. A step of
   one unit in the last place is not enough: a design coefficient such as 1 / (1 + n + n * n)
   does not see it in a small n. */
#define _GNU_SOURCE
#include <complex.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static double moved (double r) { return r == 0.0 ? nextafter (r, INFINITY) : r + r * 0x1p-20; }
static float movedf (float r) { return r == 0.0f ? nextafterf (r, INFINITY) : r + r * 0x1p-20f; }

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
        return step (f (x));                                                                                           \
    }

#define BINARY(type, name, step)                                                                                       \
    type name (type x, type y)                                                                                         \
    {                                                                                                                  \
        static type (*f) (type, type);                                                                                 \
        if (f == NULL)                                                                                                 \
            f = (type (*) (type, type)) next (#name);                                                                  \
        return step (f (x, y));                                                                                        \
    }

#define BOTH_UNARY(name) UNARY (double, name, moved) UNARY (float, name##f, movedf)
#define BOTH_BINARY(name) BINARY (double, name, moved) BINARY (float, name##f, movedf)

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
    *s = moved (*s);
    *c = moved (*c);
}

void sincosf (float x, float* s, float* c)
{
    static void (*f) (float, float*, float*);
    if (f == NULL)
        f = (void (*) (float, float*, float*)) next ("sincosf");
    f (x, s, c);
    *s = movedf (*s);
    *c = movedf (*c);
}

double cabs (double complex z)
{
    static double (*f) (double complex);
    if (f == NULL)
        f = (double (*) (double complex)) next ("cabs");
    return moved (f (z));
}

double complex cexp (double complex z)
{
    static double complex (*f) (double complex);
    if (f == NULL)
        f = (double complex (*) (double complex)) next ("cexp");
    const double complex r = f (z);
    return CMPLX (moved (creal (r)), moved (cimag (r)));
}
