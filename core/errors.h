#pragma once

#include <stdexcept>
#include <string>

namespace vibspec {

// Every failure a command can meet. The window layer catches AppError in one place and shows
// its message; the batch command prints it.
class AppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened, read or written.
class IoError : public AppError {
 public:
  using AppError::AppError;
};

// A text that is not a number, e.g. "'abc' is not a valid floating point value".
class ConversionError : public AppError {
 public:
  using AppError::AppError;
};

// A cell of a frequency table that is not a number, with its place in the table. The command
// that knows which file the table came from names the file and the line instead.
class CellError : public ConversionError {
 public:
  CellError(const std::string& message, int table_number, int row_number, int column,
            std::string cell_text)
      : ConversionError(message),
        table(table_number),
        row(row_number),
        col(column),
        text(std::move(cell_text)) {}
  int table;
  int row;
  int col;
  std::string text;
};

// Division by zero, an invalid operation or an overflow, detected before it happens.
class FloatError : public AppError {
 public:
  using AppError::AppError;
};

// A floating-point fault met while a row of a frequency table was summed, with the row's place.
class RowError : public FloatError {
 public:
  RowError(const std::string& message, int table_number, int row_number, std::string detail)
      : FloatError(message), table(table_number), row(row_number), reason(std::move(detail)) {}
  int table;
  int row;
  std::string reason;  // the message without the row's place
};

// The user pressed Cancel while a long command was running.
class CancelledError : public AppError {
 public:
  CancelledError() : AppError("Cancelled") {}
};

}  // namespace vibspec
