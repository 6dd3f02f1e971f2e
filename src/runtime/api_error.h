// Errors of the method layer: ApiError (the frame's error around a call to
// the worker) and SyncError (document synchronisation).
#pragma once
#include <string>
#include <variant>

#include "values/cell_value.h"
#include "values/compute_error.h"

namespace runtime {

struct ApiError {
  struct SheetNotFound { std::string id; };
  struct InvalidAddress { std::string address, reason; };
  struct InvalidRange { std::string range, reason; };
  struct InvalidOperation { std::string message; };
  struct CellError { values::CellErrorKind kind; };
  struct EngineShutdown {};
  struct ThreadSpawn { int os_error; };  // errno-style code from the system
  struct Compute { values::ComputeError error; };
  std::variant<SheetNotFound, InvalidAddress, InvalidRange, InvalidOperation, CellError, EngineShutdown, ThreadSpawn, Compute> v;

  std::string text() const;
  // Variant name with its fields: `EngineShutdown`, `SheetNotFound { id: "x" }`.
  std::string debug() const;
};

struct SyncError {
  enum class Kind { DecodeStateVector, DecodeUpdate, EncodeDiff, ApplyUpdate };
  Kind kind;
  std::string message;
  std::string text() const;
};

// The system's text for an OS error code, "<description> (os error <n>)".
std::string os_error_text(int code);

}  // namespace runtime
