// The messages of one operation. The call that runs the operation owns a
// collector and hands it to the objects that report; an object given none
// writes its messages to standard error. Nothing here is shared between
// calls, so two operations at once never mix their messages.
#pragma once
#include <string>
#include <vector>

#include "tesalin_api.h"

namespace Nodera {

class TESALIN_API CMensajes {
 public:
  void Anade(const std::string& texto) { textos_.push_back(texto); }
  const std::vector<std::string>& Textos() const { return textos_; }

 private:
  std::vector<std::string> textos_;
};

// Gives `texto` to `mensajes`, or writes it to standard error without one.
TESALIN_API void Mensaje(CMensajes* mensajes, const std::string& texto);

// Appends the drawing units `v` in real units (v / precision) with three
// decimals, as "%.3f" prints them in the "C" locale, whatever the process
// locale: a message for every crossing of a large drawing is made in a
// fraction of printf's time.
TESALIN_API void AnadeTresDecimales(std::string& texto, int v, double precision);
// Appends the place (x, y) in real units, as "(%.3f, %.3f)" in the "C" locale.
TESALIN_API void AnadeLugar(std::string& texto, int x, int y, double precision);

}  // namespace Nodera
