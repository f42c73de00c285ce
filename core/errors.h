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

// Division by zero, an invalid operation or an overflow, detected before it happens.
class FloatError : public AppError {
 public:
  using AppError::AppError;
};

// The user pressed Cancel while a long command was running.
class CancelledError : public AppError {
 public:
  CancelledError() : AppError("Cancelled") {}
};

}  // namespace vibspec
