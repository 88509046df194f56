/* Floats and doubles are evaluated in their own precision on x86-64 (SSE). */
#define math_narrow_eval(x) (x)
