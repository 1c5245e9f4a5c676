#include <QApplication>

#include "app/mainwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Numquill"));
  numquill::TForm1 form;
  form.show();
  return QApplication::exec();
}
