/* The plain C interface of the native engine library: one pointer type per export. Shared by the
 * console's binding and by the stand-in library, so both are checked against the same signatures. */
#ifndef KORVANE_ENGINE_ABI_H
#define KORVANE_ENGINE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef char* (*korvane_version_fn)(void);
typedef int32_t (*korvane_init_fn)(void);
typedef int32_t (*korvane_generate_key_fn)(uint8_t* out, intptr_t length);
typedef int32_t (*korvane_derive_key_fn)(char* user, char* password, uint8_t* salt, intptr_t saltLength, uint8_t* out,
                                         intptr_t outLength);
typedef char* (*korvane_analyze_photo_fn)(char* path);
typedef int32_t (*korvane_create_zrc_fn)(char* path, char* metadata, uint8_t* key, intptr_t keyLength);
typedef char* (*korvane_read_zrc_vision_fn)(char* path, uint8_t* key, intptr_t keyLength);
typedef void (*korvane_free_string_fn)(char* text);
typedef int64_t (*korvane_storage_used_fn)(void);
typedef int64_t (*korvane_cleanup_temp_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
