#include "values/compute_error.h"

#include <fmt/format.h>

namespace values {

std::string ComputeError::text() const {
  switch (kind) {
    case Kind::Parse: return "Parse error: " + message;
    case Kind::Eval: return "Evaluation error: " + message;
    case Kind::Cycle: return fmt::format("Cycle detected involving {} cells", number);
    case Kind::DocNotFound: return "Document not found: " + message;
    case Kind::SheetNotFound: return "Sheet not found: " + message;
    case Kind::CellNotFound: return "Cell not found: " + message;
    case Kind::UuidParse: return "UUID parse error: " + message;
    case Kind::Deserialize: return "Deserialization error: " + message;
    case Kind::InternalPanic: return "Internal panic: " + message;
    case Kind::OperationLimit: return "Operation limit exceeded";
    case Kind::DepthLimit: return "Depth limit exceeded";
    case Kind::DeadlineExceeded: return "Deadline exceeded";
    case Kind::ExportError: return "Export error: " + message;
    case Kind::InvalidInput: return "Invalid input: " + message;
  }
  return {};
}

std::string ComputeError::debug() const {
  switch (kind) {
    case Kind::Parse: return fmt::format("Parse {{ message: {:?}, position: {} }}", message, number);
    case Kind::Eval: return fmt::format("Eval({:?})", message);
    case Kind::Cycle: return fmt::format("Cycle {{ cell_count: {} }}", number);
    case Kind::DocNotFound: return fmt::format("DocNotFound {{ doc_id: {:?} }}", message);
    case Kind::SheetNotFound: return fmt::format("SheetNotFound {{ sheet_id: {:?} }}", message);
    case Kind::CellNotFound: return fmt::format("CellNotFound {{ cell_id: {:?} }}", message);
    case Kind::UuidParse: return fmt::format("UuidParse({:?})", message);
    case Kind::Deserialize: return fmt::format("Deserialize({:?})", message);
    case Kind::InternalPanic: return fmt::format("InternalPanic {{ message: {:?} }}", message);
    case Kind::OperationLimit: return "OperationLimit";
    case Kind::DepthLimit: return "DepthLimit";
    case Kind::DeadlineExceeded: return "DeadlineExceeded";
    case Kind::ExportError: return fmt::format("ExportError({:?})", message);
    case Kind::InvalidInput: return fmt::format("InvalidInput {{ message: {:?} }}", message);
  }
  return {};
}

}  // namespace values
