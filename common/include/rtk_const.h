// Basic types and names shared by the programs of the fabric management software.
#ifndef RTK_CONST_H
#define RTK_CONST_H

#include <cstdint>

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned int uint;

static_assert(sizeof(uint) == 4, "uint is the 32-bit unsigned type of the fabric software");

// Application name under which the VPD store reports to the trace service.
constexpr char RTK_Vpd[] = "RTK_VPD";

#endif
