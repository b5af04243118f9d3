/* c_api.c - the public header compiles as C on its own, and a C program can call the library. */
#include "halnet.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    char version[128];
    int failures = 0;
    if (WinSock_Init() != 0)
        ++failures;
    if (Halnet_Dll_Ver(version) != 0 || strcmp(version, HALNET_VERSION_TEXT) != 0)
        ++failures;
    if (Kivo_Biend_l(0x01020304) != 0x01020304) /* least significant byte first, no probe run */
        ++failures;
    if (WinSock_End() != 0)
        ++failures;
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
