/*
 * Formats an int in decimal; a 32-bit one needs 12 bytes.
 */
#include "core/ZarimMacItoA.h"

#include <cstdio>

char* ZarimMacItoA(int value, char* buffer, int /*radix*/)
{
    std::sprintf(buffer, "%d", value);
    return buffer;
}
