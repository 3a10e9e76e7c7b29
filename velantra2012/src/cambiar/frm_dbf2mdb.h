// "DBF a MDB": imports the rows of a dBASE table into a table of a database,
// numbering the new records from a first key and mapping fields by a field
// file; the export's result is shown.
#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextEdit;

class FrmDBF2MDB : public QWidget {
  Q_OBJECT
 public:
  explicit FrmDBF2MDB(QWidget* parent = nullptr);
  // Index 0 the dBASE file, 1 the database, 2 the field file.
  void cmd_Click(int Index);
  void cmdOK_Click();

 private:
  QLineEdit* txt_[5];
  QTextEdit* RichTextBox1_;
  QPushButton* cmdOK_;
};
