/*
 * Puts the program's questions to the user in Qt's modal boxes and turns the answers into the
 * program's own types. Values travel in reference parameters that also supply the starting value
 * in the file, text and colour boxes, and a bool tells whether the user accepted. Cancelling a
 * file, size, text or colour box leaves the caller's value untouched. The about, size and
 * new-puzzle dialogs are kept as children of the window, while the other boxes last for one call.
 */
#include "app/qtdialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "dialogs/aboutbox.h"
#include "dialogs/newpuzzledialog.h"
#include "dialogs/sizedialog.h"

namespace numquill {

namespace {

const QString kPuzzleFilter = QStringLiteral("Sudoku Puzzles (*.sdk)");

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Serves both opening and saving. A name passed in is preselected, and it is replaced only when
// the user accepts.
bool RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, std::string& fileName) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  // Opening accepts only a file that exists; saving must also allow a new name.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  // Open also offers the text forms other programs write, and any file (told by content).
  if (mode == QFileDialog::AcceptOpen)
    dialog.setNameFilters({QStringLiteral("Puzzles (*.sdk *.txt *.ss *.sdm)"),
                           QStringLiteral("All files (*)"), kPuzzleFilter});
  else
    dialog.setNameFilter(kPuzzleFilter);
  // When saving, "game1" typed without a suffix becomes "game1.sdk".
  dialog.setDefaultSuffix(QStringLiteral("sdk"));
  if (!fileName.empty()) dialog.selectFile(Q(fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  return true;
}

}  // namespace

// The parent must not be null: PickColor reads its palette.
QtDialogs::QtDialogs(QWidget* parent)
    : parent_(parent), aboutBox_(new TAboutBox(parent)), sizeDialog_(new TForm3(parent)) {}

// The two dialogs are children of the window and go with it.
QtDialogs::~QtDialogs() = default;

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Numquill"), Q(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

bool QtDialogs::SelectPuzzleSize(int& boxWidth, int& boxHeight) {
  // The sliders are read only after OK, so moving them and cancelling changes nothing.
  if (sizeDialog_->exec() != QDialog::Accepted) return false;
  boxWidth = sizeDialog_->TrackBar1->value();
  boxHeight = sizeDialog_->TrackBar2->value();
  return true;
}

void QtDialogs::ShowAbout() {
  aboutBox_->exec();
}

bool QtDialogs::ExportFileName(std::string& fileName) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("PNG picture (*.png)"),
                         QStringLiteral("SVG drawing (*.svg)"),
                         QStringLiteral("PDF document (*.pdf)")});
  // Matches the first filter, because filterSelected is not emitted until the user picks one.
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // The suffix follows the kind of picture chosen.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    // From "SVG drawing (*.svg)" the first section keeps "svg)" and the second cuts at the
    // bracket, leaving "svg". A new filter must therefore keep this form with a single pattern.
    dialog.setDefaultSuffix(f.section(QStringLiteral("*."), 1).section(')', 0, 0));
  });
  if (!fileName.empty()) dialog.selectFile(Q(fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  return true;
}

bool QtDialogs::PrintImage(const QImage& page) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Opens the print job, which ends when the painter is destroyed on return.
  QPainter painter(&printer);
  const QRect area = painter.viewport();
  // Fits the picture to the page with its proportions kept. A square picture on an area of 1200 by
  // 800 becomes 800 by 800 and starts at x = 200: centred across, but at the top of the page.
  const QSize size = page.size().scaled(area.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(QPoint((area.width() - size.width()) / 2, 0), size), page);
  return true;
}

bool QtDialogs::NewPuzzle(GenerateOptions& options, bool& seedGiven) {
  // Built on first use and then kept; the parent window deletes it.
  if (!newPuzzle_) newPuzzle_ = new NewPuzzleDialog(parent_);
  return newPuzzle_->Choose(options, seedGiven);
}

MsgResult QtDialogs::MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) {
  // These starting values serve the Information case, which changes nothing below.
  QMessageBox::Icon icon = QMessageBox::Information;
  QString title = QStringLiteral("Information");
  switch (type) {
    case MsgType::Warning:
      icon = QMessageBox::Warning;
      title = QStringLiteral("Warning");
      break;
    case MsgType::Error:
      icon = QMessageBox::Critical;
      title = QStringLiteral("Error");
      break;
    case MsgType::Confirmation:
      icon = QMessageBox::Question;
      title = QStringLiteral("Confirm");
      break;
    case MsgType::Information:
      break;
  }
  QMessageBox::StandardButtons shown = QMessageBox::Ok;
  if (buttons == MsgButtons::YesNo) shown = QMessageBox::Yes | QMessageBox::No;
  if (buttons == MsgButtons::YesNoCancel)
    shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  QMessageBox box(icon, title, Q(text), shown, parent_);
  const int answer = box.exec();
  // A box with only OK gives Ok however it was closed, so Esc needs no handling there.
  if (buttons == MsgButtons::Ok) return MsgResult::Ok;
  if (answer == QMessageBox::Yes) return MsgResult::Yes;
  // Esc or the title bar's close: Cancel where there is one, else No.
  return answer == QMessageBox::No || buttons == MsgButtons::YesNo ? MsgResult::No
                                                                   : MsgResult::Cancel;
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                           std::string& value) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  // The flag tells a cancelled box from an empty entry, which is accepted and passed on as an
  // empty string.
  if (ok) value = text.toStdString();
  return ok;
}

bool QtDialogs::PickColor(TColor& color) {
  // The palette is needed because a TColor can stand for a system colour, as clBtnFace does, and
  // not only a fixed one.
  const QColor chosen = QColorDialog::getColor(ToQColor(color, parent_->palette()), parent_);
  // Qt returns an invalid colour when the picker is cancelled.
  if (!chosen.isValid()) return false;
  color = FromQColor(chosen);
  return true;
}

bool QtDialogs::OpenFileName(std::string& fileName) {
  return RunFileDialog(parent_, QFileDialog::AcceptOpen, fileName);
}

bool QtDialogs::SaveFileName(std::string& fileName) {
  return RunFileDialog(parent_, QFileDialog::AcceptSave, fileName);
}

}  // namespace numquill
