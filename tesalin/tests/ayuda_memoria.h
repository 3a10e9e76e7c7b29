// Bytes held through operator new by the test program, counted by the
// replaced operator new of linea_memoria_test.cpp.
#pragma once
#include <cstdint>

namespace prueba {

std::int64_t BytesVivos();
// The most bytes held at once since the last ReiniciaPico.
std::int64_t PicoDeBytes();
void ReiniciaPico();
// Allocations made so far.
std::int64_t Reservas();
// The n-th allocation from now fails, that one only (0: none).
void FallaReserva(std::int64_t n);

}  // namespace prueba
