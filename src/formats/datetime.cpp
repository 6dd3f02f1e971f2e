#include "formats/internal/renderers.h"
#include "formats/number_format.h"

namespace formats::internal {

// Stand-in until the date and time renderer lands: the section's literals.
std::string render_date_time(double, const FormatSection& section, const LocaleInfo&) {
  return render_literal_section(section.tokens);
}

}  // namespace formats::internal
