// CFilaCodigo: one code of an entity in the form through which the bulk edits
// rebuild its codes (CEntidad::DameCodigos / PonCodigos).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CFilaCodigo {
  std::string codigo;  // decimal text
  int32_t tabla = 0;
  int32_t mslink = 0;
};

// Sorts the rows by their code read as a number (ascending).
void ordena_filas_codigo(std::vector<CFilaCodigo>& filas);
