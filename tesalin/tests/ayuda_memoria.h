// Bytes held through operator new by the test program, counted by the
// replaced operator new of linea_memoria_test.cpp.
#pragma once
#include <cstdint>

namespace prueba {

std::int64_t BytesVivos();
// The most bytes held at once since the last ReiniciaPico.
std::int64_t PicoDeBytes();
void ReiniciaPico();

}  // namespace prueba
