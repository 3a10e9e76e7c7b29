/*
 * Orders code rows by numeric value, so "99" precedes "100"; equal codes keep their relative
 * order.
 */
#include "vexo/fila_codigo.h"

#include <algorithm>

#include "vexo/codec.h"

void ordena_filas_codigo(std::vector<CFilaCodigo>& filas) {
  std::stable_sort(filas.begin(), filas.end(), [](const CFilaCodigo& a, const CFilaCodigo& b) {
    return vexo::code_number(a.codigo) < vexo::code_number(b.codigo);
  });
}
