// The main window: an MDI frame with the program's menu bar.
#pragma once
#include <QMainWindow>

class QMdiArea;

class FrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrmMain(QWidget* parent = nullptr);
  QMdiArea* mdiArea() const { return mdi_; }

 private:
  void crearMenus();
  QMdiArea* mdi_;
};
