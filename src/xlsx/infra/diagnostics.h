// Parse diagnostics: what a lenient read found wrong, gathered per parse with
// a cap, then flattened into entries for the parse output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

enum class DiagnosticSeverity : std::uint8_t { Warning, Error, Fatal };

// "warning", "error", "fatal".
std::string_view severity_text(DiagnosticSeverity severity);

// Categories 0 to 15; the reader uses these five.
enum class DiagnosticCategory : std::uint8_t {
  PartUnreadable = 2,        // code 102
  SharedStringsMalformed = 3,  // code 200
  MissingCount = 5,          // code 202
  Truncated = 14,            // code 700
  CountMismatch = 15,        // code 701
};

// The numeric code of a category index (100, 101, 102, 200, ... 701).
std::uint32_t category_code(DiagnosticCategory category);

struct DiagnosticLocation {
  std::string part;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> column;
  friend bool operator==(const DiagnosticLocation&, const DiagnosticLocation&) = default;
};

struct ParseDiagnostic {
  std::string message;
  std::optional<DiagnosticLocation> location;
  DiagnosticSeverity severity = DiagnosticSeverity::Warning;
  DiagnosticCategory category{};
};

struct DiagnosticEntry {
  std::string severity;
  std::string message;
  std::optional<std::string> part;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> column;
  std::uint32_t code = 0;
  friend bool operator==(const DiagnosticEntry&, const DiagnosticEntry&) = default;
};

inline constexpr std::size_t kMaxDiagnostics = 1000;

// One per parse, lent to the stages that record into it.
struct DiagnosticCollector {
  std::vector<ParseDiagnostic> diagnostics;
  std::uint64_t max_diagnostics = kMaxDiagnostics;
  std::string current_part = "xlsx archive";  // location of recorded errors
};

// Kept only while fewer than `max_diagnostics` are held; later ones are dropped.
void push_diagnostic(DiagnosticCollector& collector, ParseDiagnostic diagnostic);
// An error located at the collector's current part.
void record_error(DiagnosticCollector& collector, DiagnosticCategory category, std::string_view message);
void push_warning_at(DiagnosticCollector& collector, DiagnosticCategory category, std::string_view message,
                     std::optional<DiagnosticLocation> location);

std::vector<DiagnosticEntry> to_diagnostic_entries(const DiagnosticCollector& collector);

}  // namespace xlsx
