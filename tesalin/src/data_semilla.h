// Precision of integer coordinates: d decimals, so an int value v stands for
// v / 10^d units.
#pragma once
#include "tesalin_api.h"

namespace Nodera {

class TESALIN_API CDataSemilla {
 public:
  CDataSemilla(signed char decimales = 2);
  CDataSemilla(const CDataSemilla&) = default;
  CDataSemilla& operator=(const CDataSemilla&) = default;
  ~CDataSemilla() = default;

  signed char Decimales() const { return decimales_; }
  // 10^d (1 / 10^|d| for negative d).
  double Precision() const;
  void Precision(signed char decimales) { decimales_ = decimales; }

 private:
  signed char decimales_;
  // Kept for the class's layout: zeroed by the constructor, copied, never read.
  [[maybe_unused]] double reservado_[3];
};

}  // namespace Nodera
