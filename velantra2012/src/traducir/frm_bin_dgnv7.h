// "Traducir BIN a DGN v7": for the active map or every active map, the
// control file, exchange tables and enclosure topology that the CAD
// program's ulmeda application reads, a batch file per map describing the
// seed and cell copies and the CAD program's start, and the master batch
// DGNs.BAT calling them. The program then makes those copies itself and
// starts the CAD program on each map in turn, in the background.
#pragma once
#include <QObject>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QProcess;

// What one map's batch file does: its copies, then the CAD program on its
// control file.
struct TrabajoCAD {
  std::vector<std::pair<QString, QString>> copias;  // source, destination
  QString tren;
};

// The CAD program run on one map after another; the window does not wait.
// Each map's copies are made just before its start; a copy that fails or a
// program that does not start is a message, and the next map goes on.
class CadenaCAD : public QObject {
  Q_OBJECT
 public:
  CadenaCAD(const QString& programa, std::vector<TrabajoCAD> trabajos);
  void Empezar();
  // Sequences still running in this process.
  static int EnCurso();
  // Stops every sequence: the running CAD programs are ended and the maps
  // not yet started are dropped.
  static void DetenerTodas();

 private:
  void Siguiente();

  QString programa_;
  std::vector<TrabajoCAD> trabajos_;
  std::size_t siguiente_ = 0;
};

class FrmBinDGNv7 : public QWidget {
  Q_OBJECT
 public:
  explicit FrmBinDGNv7(QWidget* parent = nullptr);
  // Index 0 "Sólo Mapa activo", 1 "Todos los Mapas".
  void cmdTraducir_Click(int Index);
  QCheckBox* chkRelleno() const { return chkRelleno_; }

  // The executable the setting USTATION names (a path, or a name looked up
  // in the PATH); empty when it names none.
  static QString ProgramaCAD(const QString& ruta);

 private:
  QCheckBox* chkRelleno_;
};
