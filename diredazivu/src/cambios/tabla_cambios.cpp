/*
 * Reads change tables into rows of text fields or of numbers, the numeric reader filtering what
 * the plain one loads, and converts single codes and fields to drawing text.
 */
#include "cambios/tabla_cambios.h"

#include <cctype>

#include "texto/texto_entrada.h"
#include "vexo/codec.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"

bool lee_tabla(const char* ruta, std::vector<FilaTabla>& filas) {
  if (ruta == nullptr) return false;
  // Rows are appended, so what filas already holds stays.
  return lee_entrada_texto(ruta, [&filas](const Campos& campos) { filas.push_back(campos.todos()); });
}

bool lee_numero(const std::string& campo, int32_t& valor) {
  std::size_t i = 0;
  while (i < campo.size() && std::isspace(static_cast<unsigned char>(campo[i]))) ++i;
  if (i < campo.size() && (campo[i] == '+' || campo[i] == '-')) ++i;
  // On false valor keeps its earlier value; " -7" passes, "-" and "A7" do not.
  if (i >= campo.size() || !std::isdigit(static_cast<unsigned char>(campo[i]))) return false;
  valor = vfs::c_atoi(campo.c_str());
  return true;
}

bool lee_tabla_numerica(const char* ruta, int columnas, std::vector<FilaNumerica>& filas) {
  std::vector<FilaTabla> tabla;
  if (!lee_tabla(ruta, tabla)) return false;
  for (const FilaTabla& campos_fila : tabla) {
    // Zeroed because lee_numero leaves rejected columns untouched; those past columnas also stay
    // 0.
    FilaNumerica fila{};
    // Size is tested first, so with columnas at least 1 a blank row is never indexed.
    if (static_cast<int>(campos_fila.size()) < columnas || !lee_numero(campos_fila[0], fila[0])) continue;
    // Any further column that is not a number reads as 0.
    for (int c = 1; c < columnas; ++c) lee_numero(campos_fila[c], fila[c]);
    filas.push_back(fila);
  }
  return true;
}

std::string texto_codigo(int32_t codigo) { return vexo::code_in_form(codigo, vexo::CodeForm::kPlain); }

std::string texto_de_dibujo(const std::string& campo) {
  return vfs::utf8_to_cp1252(vfs::text_to_utf8(campo));
}
