#include "runtime/api_error.h"

#include <cstring>

#include <fmt/format.h>

namespace runtime {
namespace {

constexpr const char* kCellErrorNames[] = {"Div0", "Na", "Name", "Null", "Num", "Ref", "Value", "Spill", "Calc", "GettingData", "Circ"};
const char* cell_error_name(values::CellErrorKind k) { return kCellErrorNames[static_cast<int>(k)]; }

template <class... F> struct Overload : F... { using F::operator()...; };

}  // namespace

std::string os_error_text(int code) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* desc = strerror_r(code, buf, sizeof buf);
  return fmt::format("{} (os error {})", desc, code);
}

std::string ApiError::text() const {
  return std::visit(
      Overload{
          [](const SheetNotFound& e) { return "sheet not found: " + e.id; },
          [](const InvalidAddress& e) { return "invalid address: " + e.address + " \u2014 " + e.reason; },
          [](const InvalidRange& e) { return "invalid range: " + e.range + " \u2014 " + e.reason; },
          [](const InvalidOperation& e) { return "invalid operation: " + e.message; },
          [](const CellError& e) { return std::string("cell error: ") + cell_error_name(e.kind); },
          [](const EngineShutdown&) { return std::string("engine shut down"); },
          [](const ThreadSpawn& e) { return "failed to spawn compute-engine thread: " + os_error_text(e.os_error); },
          [](const Compute& e) { return e.error.text(); },
      },
      v);
}

std::string ApiError::debug() const {
  return std::visit(
      Overload{
          [](const SheetNotFound& e) { return fmt::format("SheetNotFound {{ id: {:?} }}", e.id); },
          [](const InvalidAddress& e) { return fmt::format("InvalidAddress {{ address: {:?}, reason: {:?} }}", e.address, e.reason); },
          [](const InvalidRange& e) { return fmt::format("InvalidRange {{ range: {:?}, reason: {:?} }}", e.range, e.reason); },
          [](const InvalidOperation& e) { return fmt::format("InvalidOperation({:?})", e.message); },
          [](const CellError& e) { return fmt::format("CellError({})", cell_error_name(e.kind)); },
          [](const EngineShutdown&) { return std::string("EngineShutdown"); },
          [](const ThreadSpawn& e) { return fmt::format("ThreadSpawn({})", os_error_text(e.os_error)); },
          [](const Compute& e) { return fmt::format("Compute({})", e.error.debug()); },
      },
      v);
}

std::string SyncError::text() const {
  switch (kind) {
    case Kind::DecodeStateVector: return "Failed to decode state vector: " + message;
    case Kind::DecodeUpdate: return "Failed to decode update: " + message;
    case Kind::EncodeDiff: return "Failed to encode diff: " + message;
    case Kind::ApplyUpdate: return "Failed to apply update: " + message;
  }
  return {};
}

}  // namespace runtime
