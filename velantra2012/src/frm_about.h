// The about box: application title, version and description, and a button
// that starts the system-information program named in the settings.
#pragma once
#include <QDialog>

class QLabel;

class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAbout(QWidget* parent = nullptr);
  // "Info. del sistema...": starts the program of the setting InfoSistema
  // (section "Settings"); without one, or when it does not start, shows
  // "La información del sistema no está disponible en este momento".
  void StartSysInfo();

 private:
  QLabel* lblTitle_;
  QLabel* lblVersion_;
};
