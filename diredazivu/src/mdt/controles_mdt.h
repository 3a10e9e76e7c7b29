// The height checks of contour lines against a terrain model, apart from
// the build of the model (PtCurvas builds it first).
#pragma once
#include <cstdint>
#include <string>

// Points of the live lines of the listed codes whose height does not lie
// between the lowest and highest vertex of their triangle of the model.
// Task file of module "Curvas"; the count of items in *cuenta (0 first).
// 0 done; 100 drawing not opened; 101 model not read; 102 code list not
// read; 103 task file not created; 96 units or tolerance missing or units of
// 0 or less.
int32_t comprueba_curvas(const char* dibujo, const std::string& modelo, const char* lista, const char* tareas,
                         int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
                         const int32_t* tolerancia);
