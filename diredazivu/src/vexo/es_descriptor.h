// Whole reads and writes on a low-level descriptor, at its current position.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads up to `n` bytes, as many as there are; the count read (short only at
// the end of the file or on an error).
std::size_t lee_todo(int fd, void* destino, std::size_t n);
// Writes all `n` bytes; false when the system refuses part of them.
bool escribe_todo(int fd, const void* origen, std::size_t n);
// Appends all `n` bytes at the end of the file. When the system refuses part
// of them (a full disk) the file is cut back to the length it had, so that
// no partial record is left for a reader to take as the start of one; false
// then.
bool anade_todo(int fd, const void* origen, std::size_t n);
// The same at a file position, leaving the descriptor's position alone.
std::size_t lee_todo_en(int fd, void* destino, std::size_t n, int64_t posicion);
bool escribe_todo_en(int fd, const void* origen, std::size_t n, int64_t posicion);
