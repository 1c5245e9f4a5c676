// The small box a long search shows: what runs, trials so far, time taken, and Cancel.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

namespace numquill {

class SearchProgress : public QDialog {
  Q_OBJECT

 public:
  SearchProgress(const QString& what, QWidget* parent);
  void Update(std::uint64_t trials, double seconds);
  QPushButton* CancelButton;

 signals:
  void Cancelled();

 protected:
  // Esc and the title bar's close button cancel too; the box goes when the search has ended.
  void reject() override;

 private:
  QLabel* status_;
};

}  // namespace numquill
