// A library the lazy-loading tests load through entries of their own: functions whose arguments
// fill every register that can carry one and spill onto the stack, and a variadic one.
#include <cstdarg>

extern "C" {

__attribute__((visibility("default"))) double orvanta_probe_mix(int a, double b, long c, double d,
                                                                int e, double f, long g, double h,
                                                                int i, double j, long k, double l,
                                                                double m, double n, double o,
                                                                double p, long q, double r)
{
    // Weights that tell every argument and its place apart.
    return a * 1.0 + b * 2 + c * 3.0 + d * 4 + e * 5.0 + f * 6 + g * 7.0 + h * 8 + i * 9.0 +
           j * 10 + k * 11.0 + l * 12 + m * 13 + n * 14 + o * 15 + p * 16 + q * 17.0 + r * 18;
}

__attribute__((visibility("default"))) double orvanta_probe_sum(int count, ...)
{
    va_list arguments;
    va_start(arguments, count);
    double sum = 0;
    for (int index = 0; index < count; ++index)
        sum += va_arg(arguments, double) * (index + 1);
    va_end(arguments);
    return sum;
}

__attribute__((visibility("default"))) const char* orvanta_probe_name()
{
    return "probe";
}
}
