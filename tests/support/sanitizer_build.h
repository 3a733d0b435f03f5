#pragma once

// KORVANE_HAS_ASAN: this program is built with AddressSanitizer (clang or GCC).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KORVANE_HAS_ASAN)
#define KORVANE_HAS_ASAN 1
#endif
