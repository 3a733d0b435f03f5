// Defaults for the sanitizers in every test program, whoever starts it (the test command's
// options still add to them): an undefined-behaviour check traps inline in clang's sanitizer
// build, and AddressSanitizer then reports the trap with its stack instead of the process dying
// silently of SIGILL; a check that calls the runtime stops the program too.

#include "sanitizer_build.h"

#ifdef KORVANE_HAS_ASAN
extern "C" const char* __asan_default_options()
{
    return "handle_sigill=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#endif
