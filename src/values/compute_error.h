// The calculation core's error; its text is what the host sees.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace values {

struct ComputeError {
  enum class Kind : std::uint8_t {
    Parse = 0,
    Eval = 1,
    Cycle = 2,
    DocNotFound = 3,
    SheetNotFound = 4,
    CellNotFound = 5,
    UuidParse = 6,
    Deserialize = 7,
    InternalPanic = 8,
    OperationLimit = 9,
    DepthLimit = 10,
    DeadlineExceeded = 11,
    ExportError = 12,
    InvalidInput = 13,
  };
  Kind kind;
  std::string message;      // the text payload of the kinds that have one
  std::uint64_t number = 0;  // Parse: position; Cycle: cell_count

  static ComputeError parse(std::string message, std::uint64_t position) { return {Kind::Parse, std::move(message), position}; }
  static ComputeError eval(std::string m) { return {Kind::Eval, std::move(m)}; }
  static ComputeError cycle(std::uint64_t cells) { return {Kind::Cycle, {}, cells}; }
  static ComputeError doc_not_found(std::string id) { return {Kind::DocNotFound, std::move(id)}; }
  static ComputeError sheet_not_found(std::string id) { return {Kind::SheetNotFound, std::move(id)}; }
  static ComputeError cell_not_found(std::string id) { return {Kind::CellNotFound, std::move(id)}; }
  static ComputeError uuid_parse(std::string m) { return {Kind::UuidParse, std::move(m)}; }
  static ComputeError deserialize(std::string m) { return {Kind::Deserialize, std::move(m)}; }
  static ComputeError internal_panic(std::string m) { return {Kind::InternalPanic, std::move(m)}; }
  static ComputeError operation_limit() { return {Kind::OperationLimit, {}}; }
  static ComputeError depth_limit() { return {Kind::DepthLimit, {}}; }
  static ComputeError deadline_exceeded() { return {Kind::DeadlineExceeded, {}}; }
  static ComputeError export_error(std::string m) { return {Kind::ExportError, std::move(m)}; }
  static ComputeError invalid_input(std::string m) { return {Kind::InvalidInput, std::move(m)}; }

  // The host-facing text ("Parse error: <message>", "Cycle detected involving 3 cells", ...).
  std::string text() const;
  // "Cycle { cell_count: 3 }", "Eval(\"...\")", "OperationLimit".
  std::string debug() const;
  friend bool operator==(const ComputeError&, const ComputeError&) = default;
};

}  // namespace values
