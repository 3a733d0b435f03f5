/* A library planted by an attacker under the engine's file name: loading it runs its constructor,
 * which leaves a mark in the file named by KORVANE_PLANTED_MARKER. It exports nothing. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void planted_library_loaded(void)
{
    const char* marker = getenv("KORVANE_PLANTED_MARKER");
    FILE* file = marker ? fopen(marker, "a") : NULL;
    if (file) {
        fputs("planted library loaded\n", file);
        fclose(file);
    }
}
