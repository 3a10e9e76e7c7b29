// Links as stored: arrays of 12-byte link records (table as 16 bits, mslink
// as 32 bits, 6-byte code), read and changed in place by the raw record
// passes. `i` is the 0-based link index.
#pragma once
#include <cstdint>

void pon_tabla_enlace(unsigned char* enlaces, int i, int tabla);
void pon_mslink_enlace(unsigned char* enlaces, int i, int32_t mslink);
int dame_tabla_enlace(const unsigned char* enlaces, int i);
int32_t dame_mslink_enlace(const unsigned char* enlaces, int i);
// The place of link i's code field: 6 bytes, not terminated when full.
char* dame_codigo_enlace(unsigned char* enlaces, int i);
// Zero-fills link i's code field and copies the code into it; a code of more
// than 6 characters is refused (false, the field unchanged).
bool pon_codigo_enlace(unsigned char* enlaces, int i, const char* codigo);
