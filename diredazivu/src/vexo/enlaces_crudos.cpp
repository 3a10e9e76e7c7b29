/*
 * Reads and changes single fields of link records inside a byte array. Each setter decodes the
 * link, changes one field and encodes it back in place; the caller keeps the index within the
 * array.
 */
#include "vexo/enlaces_crudos.h"

#include <cstring>

#include "vexo/codec.h"

namespace {

unsigned char* enlace(unsigned char* enlaces, int i) { return enlaces + vexo::kLinkSize * i; }

vexo::Link lee(const unsigned char* enlaces, int i) {
  vexo::Link l;
  vexo::decode_link(enlaces + vexo::kLinkSize * i, l);
  return l;
}

}  // namespace

void pon_tabla_enlace(unsigned char* enlaces, int i, int tabla) {
  vexo::Link l = lee(enlaces, i);
  l.table = static_cast<int16_t>(tabla);
  vexo::encode_link(l, enlace(enlaces, i));
}

void pon_mslink_enlace(unsigned char* enlaces, int i, int32_t mslink) {
  vexo::Link l = lee(enlaces, i);
  l.mslink = mslink;
  vexo::encode_link(l, enlace(enlaces, i));
}

int dame_tabla_enlace(const unsigned char* enlaces, int i) { return lee(enlaces, i).table; }

int32_t dame_mslink_enlace(const unsigned char* enlaces, int i) { return lee(enlaces, i).mslink; }

char* dame_codigo_enlace(unsigned char* enlaces, int i) {
  // The code follows the 16-bit table and 32-bit mslink: for link 2, byte 2 * 12 + 6 = 30.
  return reinterpret_cast<char*>(enlace(enlaces, i) + 6);
}

bool pon_codigo_enlace(unsigned char* enlaces, int i, const char* codigo) {
  vexo::Link l = lee(enlaces, i);
  // A null code counts as empty; a refusal returns before anything is encoded.
  if (!vexo::set_code(l, codigo ? codigo : "")) return false;
  vexo::encode_link(l, enlace(enlaces, i));
  return true;
}
