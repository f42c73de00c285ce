#pragma once

#include <QtCore/QAbstractTableModel>

#include "core/text_grid.h"

class QTableView;
class QWidget;

namespace vibspec::ui {

// Shows a frequency table of the core read-only. Row 0 of the table, the header row, is the
// horizontal header, so it stays in place while the modes scroll; the body rows are rows 1 to
// n. The core changes the table only inside a command; refresh() after every command.
class TextGridModel : public QAbstractTableModel {
 public:
  explicit TextGridModel(const TextGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void refresh();

 private:
  QVariant cellText(int col, int row) const;

  const TextGrid& grid_;
  int body_rows_;
};

// A table view with the frequency table's look: 8 columns of 38 and 90 pixels, rows of 16
// pixels, the header row fixed at the top, no editing, ranges of cells selectable.
QTableView* makeFrequencyTable(TextGridModel* model, QWidget* parent);

// Cells hold the bytes read from the file: UTF-8 when they are valid UTF-8, otherwise bytes of
// an 8-bit code page shown as Latin-1.
QString cellToQString(std::string_view bytes);

}  // namespace vibspec::ui
