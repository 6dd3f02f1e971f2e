#include "formats/internal/renderers.h"
#include "formats/number_format.h"

namespace formats::internal {

// Stand-in until the fraction renderer lands: the section's literals.
std::string render_fraction(double, const FormatSection& section, std::size_t) {
  return render_literal_section(section.tokens);
}

}  // namespace formats::internal
