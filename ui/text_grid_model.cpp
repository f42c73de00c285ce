/*
 * Presents a core TextGrid to a Qt table view without copying it. The model keeps a reference to
 * the grid and a cached body row count. data() shifts every view row down by one, so grid row 0
 * feeds only the horizontal header. cellText checks bounds against the grid's current size,
 * because the cached count catches up only in refresh(). Cell bytes become text through
 * cellToQString, and makeFrequencyTable sets up the read-only view with fixed column widths and
 * row heights.
 */
#include "ui/text_grid_model.h"

#include <QtCore/QStringDecoder>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

namespace vibspec::ui {
namespace {

// The first column is narrower than the rest; these sizes also set the header's minimum and
// default section sizes below.
constexpr int kFirstColumnWidth = 38;
constexpr int kColumnWidth = 90;
constexpr int kRowHeight = 16;

}  // namespace

QString cellToQString(std::string_view bytes) {
  // Stateless decoding means that a UTF-8 sequence cut off at the cell's end counts as an error
  // instead of being held back for more input.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  // Any invalid byte sends the whole cell to Latin-1, which maps each byte to one character so
  // that nothing is dropped; for example, a lone byte 0xE9 shows as é.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TextGridModel::TextGridModel(const TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), body_rows_(grid.row_count() - 1) {}

int TextGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : body_rows_;
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TextGrid::kColumns;
}

QVariant TextGridModel::cellText(int col, int row) const {
  // The view may paint while a long command runs and before refresh(); never read past the
  // rows the table has now.
  if (col < 0 || col >= TextGrid::kColumns || row < 0 || row >= grid_.row_count()) return {};
  return cellToQString(grid_.cell(col, row));
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cellText(index.column(), index.row() + 1);
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return {};
  // Each column's header text is that column's cell in grid row 0.
  if (role == Qt::DisplayRole) return cellText(section, 0);
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TextGridModel::refresh() {
  beginResetModel();
  // Recomputing between beginResetModel and endResetModel makes the view discard its cached rows
  // and selection and ask for rowCount again.
  body_rows_ = grid_.row_count() - 1;
  endResetModel();
}

QTableView* makeFrequencyTable(TextGridModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Contiguous selection lets the user choose one rectangular range of cells at a time.
  view->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setTabKeyNavigation(false);  // Tab leaves the table for the next control
  view->setShowGrid(true);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  QHeaderView* rows = view->verticalHeader();
  rows->hide();  // no fixed column
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(kRowHeight);
  rows->setDefaultSectionSize(kRowHeight);

  QHeaderView* header = view->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(kFirstColumnWidth);
  header->setDefaultSectionSize(kColumnWidth);
  header->setFixedHeight(kRowHeight + 1);
  // Only column 0 is narrowed; with the minimum section size set to the same width, no column can
  // be made smaller than it.
  header->resizeSection(0, kFirstColumnWidth);
  return view;
}

}  // namespace vibspec::ui
