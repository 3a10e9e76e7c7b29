// "Traducir BIN a DGN v8": for the active map or every active map, the
// control file and resource list of the DGN V8 translation, the seed and
// cell copies next to the map, the terrain model when missing, and then the
// translation of every map in one run, which moves the window's progress
// bar; the report names each map's result in words.
#pragma once
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QProgressBar;
class QTableWidget;
namespace Traduccion {
class Mapas;
}

class FrmBinDGNv8 : public QWidget {
  Q_OBJECT
 public:
  explicit FrmBinDGNv8(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdTraducir_Click(int Index);
  void CargarRejilla();

  QTableWidget* msflex() const { return msflex_; }
  // 0 "traducir MDT", 1 "traducir IDX", 2 "traducir BIN ", 3 "traducir TOP",
  // 4 "multi codificación".
  QCheckBox* chk(int Index) const { return chk_[Index]; }
  QProgressBar* ProgressBar1() const { return ProgressBar1_; }

  // True when the file begins like a 3-D DGN V7 design file, the only seed
  // the translation can start from.
  static bool EsSemillaDGN3D(const QString& ruta);

 private:
  // Map i's control file, resource list and copies, its report lines in a
  // part of its own; the map is added to the run unless it is skipped.
  void PrepararMapa(int16_t i, Traduccion::Mapas& mapas);

  QTableWidget* msflex_;
  QCheckBox* chk_[5];
  QProgressBar* ProgressBar1_;
};
