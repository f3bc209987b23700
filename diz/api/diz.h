/* C interface of the motion library libdiz.so. Usable from C11 and C++. */
#ifndef DIZ_H
#define DIZ_H

#include <stdint.h>

#if defined(DIZ_BUILDING_LIBRARY)
#define DIZ_EXPORT __attribute__((visibility("default")))
#else
#define DIZ_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#ifdef __cplusplus
}
#endif

#endif
