#include "xlsx/infra/diagnostics.h"

#include <array>

#include "base/fault.h"

namespace xlsx {

namespace {

constexpr std::array<std::uint32_t, 16> kCategoryCodes = {100, 101, 102, 200, 201, 202, 300, 301,
                                                          302, 400, 401, 500, 501, 600, 700, 701};

}  // namespace

std::string_view severity_text(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Warning: return "warning";
    case DiagnosticSeverity::Error: return "error";
    case DiagnosticSeverity::Fatal: return "fatal";
  }
  base::fault("severity_text: unknown severity");
}

std::uint32_t category_code(DiagnosticCategory category) {
  const auto index = static_cast<std::size_t>(category);
  ZUV_ASSERT(index < kCategoryCodes.size(), "category_code: category beyond 15");
  return kCategoryCodes[index];
}

void push_diagnostic(DiagnosticCollector& collector, ParseDiagnostic diagnostic) {
  if (collector.diagnostics.size() < collector.max_diagnostics) collector.diagnostics.push_back(std::move(diagnostic));
}

void record_error(DiagnosticCollector& collector, DiagnosticCategory category, std::string_view message) {
  push_diagnostic(collector, ParseDiagnostic{std::string(message), DiagnosticLocation{collector.current_part, {}, {}},
                                             DiagnosticSeverity::Error, category});
}

void push_warning_at(DiagnosticCollector& collector, DiagnosticCategory category, std::string_view message,
                     std::optional<DiagnosticLocation> location) {
  push_diagnostic(collector,
                  ParseDiagnostic{std::string(message), std::move(location), DiagnosticSeverity::Warning, category});
}

std::vector<DiagnosticEntry> to_diagnostic_entries(const DiagnosticCollector& collector) {
  std::vector<DiagnosticEntry> out;
  out.reserve(collector.diagnostics.size());
  for (const auto& d : collector.diagnostics) {
    DiagnosticEntry e{std::string(severity_text(d.severity)), d.message, {}, {}, {}, category_code(d.category)};
    if (d.location) {
      e.part = d.location->part;
      e.line = d.location->line;
      e.column = d.location->column;
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace xlsx
