// CONVERT: a fixed table of units in thirteen categories, decimal and binary
// prefixes, and the affine temperature scales.
#include <cmath>
#include <cstdint>
#include <string>

#include "functions/internal/common.h"
#include "functions/internal/engineering.h"

namespace functions::internal {
namespace {

enum class Category : std::uint8_t {
  Mass, Distance, Time, Pressure, Force, Energy, Power, Magnetism, Temperature, Volume, Area, Information, Speed
};

constexpr std::string_view kCategoryNames[] = {"mass",   "distance",  "time",        "pressure", "force",
                                               "energy", "power",     "magnetism",   "temperature",
                                               "volume", "area",      "information", "speed"};

struct Unit {
  std::string_view name;
  Category category;
  double factor;  // one unit in the category's base unit
};

using C = Category;
constexpr Unit kUnits[] = {
    {"u", C::Mass, 1.6605402e-24}, {"grain", C::Mass, 0.06479891}, {"g", C::Mass, 1},
    {"ozm", C::Mass, 28.349523125}, {"lbm", C::Mass, 453.59237}, {"stone", C::Mass, 6350.29318},
    {"sg", C::Mass, 14593.902937206354}, {"cwt", C::Mass, 45359.237}, {"shweight", C::Mass, 45359.237},
    {"lcwt", C::Mass, 50802.34544}, {"uk_cwt", C::Mass, 50802.34544}, {"ton", C::Mass, 907184.74},
    {"LTON", C::Mass, 1016046.9088}, {"brton", C::Mass, 1016046.9088}, {"uk_ton", C::Mass, 1016046.9088},

    {"ang", C::Distance, 1e-10}, {"Pica", C::Distance, 0.00423333333}, {"Picapt", C::Distance, 0.00423333333},
    {"pica", C::Distance, 0.00423333333}, {"in", C::Distance, 0.0254}, {"ft", C::Distance, 0.3048},
    {"yd", C::Distance, 0.9144}, {"m", C::Distance, 1}, {"ell", C::Distance, 1.143},
    {"mi", C::Distance, 1609.344}, {"survey_mi", C::Distance, 1609.347219}, {"Nmi", C::Distance, 1852},
    {"ly", C::Distance, 9460730472580000}, {"parsec", C::Distance, 3.08567758e16}, {"pc", C::Distance, 3.08567758e16},

    {"sec", C::Time, 1}, {"min", C::Time, 60}, {"mn", C::Time, 60}, {"hr", C::Time, 3600},
    {"day", C::Time, 86400}, {"yr", C::Time, 31557600},

    {"Pa", C::Pressure, 1}, {"p", C::Pressure, 1}, {"Torr", C::Pressure, 133.322368421},
    {"mmHg", C::Pressure, 133.322387415}, {"psi", C::Pressure, 6894.757293168}, {"at", C::Pressure, 98066.5},
    {"atm", C::Pressure, 101325},

    {"dy", C::Force, 1e-5}, {"dyn", C::Force, 1e-5}, {"pond", C::Force, 0.00980665}, {"N", C::Force, 1},
    {"lbf", C::Force, 4.4482216152605},

    {"eV", C::Energy, 1.60217733e-19}, {"ev", C::Energy, 1.60217733e-19}, {"e", C::Energy, 1e-7},
    {"J", C::Energy, 1}, {"flb", C::Energy, 1.3558179483314}, {"c", C::Energy, 4.1868}, {"cal", C::Energy, 4.1868},
    {"BTU", C::Energy, 1055.05585262}, {"btu", C::Energy, 1055.05585262}, {"Wh", C::Energy, 3600},
    {"wh", C::Energy, 3600}, {"HPh", C::Energy, 2684519.537696}, {"hh", C::Energy, 2684519.537696},

    {"W", C::Power, 1}, {"w", C::Power, 1}, {"PS", C::Power, 735.49875}, {"HP", C::Power, 745.69987158227},
    {"h", C::Power, 745.69987158227},

    {"ga", C::Magnetism, 0.0001}, {"T", C::Magnetism, 1},

    {"C", C::Temperature, 1}, {"F", C::Temperature, 1}, {"K", C::Temperature, 1}, {"Rank", C::Temperature, 1},
    {"Reau", C::Temperature, 1}, {"cel", C::Temperature, 1}, {"fah", C::Temperature, 1}, {"kel", C::Temperature, 1},

    {"ang3", C::Volume, 1e-30}, {"ang^3", C::Volume, 1e-30}, {"Pica3", C::Volume, 7.58660476e-11},
    {"Pica^3", C::Volume, 7.58660476e-11}, {"Picapt3", C::Volume, 7.58660476e-11},
    {"Picapt^3", C::Volume, 7.58660476e-11}, {"tsp", C::Volume, 4.92892159375e-6},
    {"tbs", C::Volume, 1.47867647812e-5}, {"in3", C::Volume, 1.6387064e-5}, {"in^3", C::Volume, 1.6387064e-5},
    {"oz", C::Volume, 2.95735295625e-5}, {"cup", C::Volume, 0.0002365882365}, {"pt", C::Volume, 0.000473176473},
    {"us_pt", C::Volume, 0.000473176473}, {"uk_pt", C::Volume, 0.00056826125}, {"qt", C::Volume, 0.000946352946},
    {"L", C::Volume, 0.001}, {"l", C::Volume, 0.001}, {"lt", C::Volume, 0.001}, {"uk_qt", C::Volume, 0.0011365225},
    {"gal", C::Volume, 0.003785411784}, {"uk_gal", C::Volume, 0.00454609}, {"ft3", C::Volume, 0.028316846592},
    {"ft^3", C::Volume, 0.028316846592}, {"bushel", C::Volume, 0.03523907}, {"barrel", C::Volume, 0.158987294928},
    {"yd3", C::Volume, 0.764554857984}, {"yd^3", C::Volume, 0.764554857984}, {"m3", C::Volume, 1},
    {"m^3", C::Volume, 1}, {"MTON", C::Volume, 1.13267386368}, {"GRT", C::Volume, 2.8316846592},
    {"regton", C::Volume, 2.8316846592}, {"mi3", C::Volume, 4168181825.4405794},
    {"mi^3", C::Volume, 4168181825.4405794}, {"Nmi3", C::Volume, 6352182208}, {"Nmi^3", C::Volume, 6352182208},
    {"ly3", C::Volume, 8.46786664623715e47}, {"ly^3", C::Volume, 8.46786664623715e47},

    {"ang2", C::Area, 1e-20}, {"ang^2", C::Area, 1e-20}, {"Pica2", C::Area, 1.79252693e-5},
    {"Pica^2", C::Area, 1.79252693e-5}, {"Picapt2", C::Area, 1.79252693e-5}, {"Picapt^2", C::Area, 1.79252693e-5},
    {"in2", C::Area, 0.00064516}, {"in^2", C::Area, 0.00064516}, {"ft2", C::Area, 0.09290304},
    {"ft^2", C::Area, 0.09290304}, {"yd2", C::Area, 0.83612736}, {"yd^2", C::Area, 0.83612736},
    {"m2", C::Area, 1}, {"m^2", C::Area, 1}, {"ar", C::Area, 100}, {"Morgen", C::Area, 2500},
    {"acre", C::Area, 4046.8564224}, {"uk_acre", C::Area, 4046.8564224}, {"us_acre", C::Area, 4046.8564224},
    {"ha", C::Area, 10000}, {"mi2", C::Area, 2589988.110336}, {"mi^2", C::Area, 2589988.110336},
    {"Nmi2", C::Area, 3429904}, {"Nmi^2", C::Area, 3429904}, {"ly2", C::Area, 8.95054210631147e31},
    {"ly^2", C::Area, 8.95054210631147e31},

    {"bit", C::Information, 1}, {"byte", C::Information, 8},

    {"m/h", C::Speed, 0.44704}, {"m/hr", C::Speed, 0.44704}, {"admkn", C::Speed, 0.514444444},
    {"kn", C::Speed, 0.514444444}, {"m/s", C::Speed, 1}, {"m/sec", C::Speed, 1},
};

struct Prefix {
  std::string_view text;
  double multiplier;
};

constexpr Prefix kDecimalPrefixes[] = {{"Y", 1e24}, {"Z", 1e21}, {"E", 1e18}, {"P", 1e15}, {"T", 1e12},
                                       {"G", 1e9},  {"M", 1e6},  {"k", 1000}, {"h", 100},  {"e", 10},
                                       {"d", 0.1},  {"c", 0.01}, {"m", 0.001}, {"u", 1e-6}, {"n", 1e-9},
                                       {"p", 1e-12}, {"f", 1e-15}, {"a", 1e-18}, {"z", 1e-21}, {"y", 1e-24}};

constexpr Prefix kBinaryPrefixes[] = {{"ki", 0x1p10}, {"Mi", 0x1p20}, {"Gi", 0x1p30}, {"Ti", 0x1p40},
                                      {"Pi", 0x1p50}, {"Ei", 0x1p60}, {"Zi", 0x1p70}, {"Yi", 0x1p80}};

struct FoundUnit {
  Category category;
  double factor, multiplier;
};

const Unit* exact(std::string_view name) {
  for (const Unit& u : kUnits)
    if (u.name == name) return &u;
  return nullptr;
}

bool takes_decimal_prefix(Category c) { return c != Category::Time && c != Category::Temperature; }

std::optional<FoundUnit> lookup_unit(std::string_view text) {
  if (const Unit* u = exact(text)) return FoundUnit{u->category, u->factor, 1};
  if (text.size() > 2 && text.starts_with("da")) {
    const Unit* u = exact(text.substr(2));
    if (u && takes_decimal_prefix(u->category)) return FoundUnit{u->category, u->factor, 10};
  }
  if (text.size() >= 2) {
    for (const Prefix& p : kDecimalPrefixes) {
      if (text[0] != p.text[0]) continue;
      const Unit* u = exact(text.substr(1));
      if (u && takes_decimal_prefix(u->category)) return FoundUnit{u->category, u->factor, p.multiplier};
      break;
    }
  }
  if (text.size() > 2) {
    for (const Prefix& p : kBinaryPrefixes) {
      if (!text.starts_with(p.text)) continue;
      const Unit* u = exact(text.substr(2));
      if (u && u->category == Category::Information) return FoundUnit{u->category, u->factor, p.multiplier};
      break;
    }
  }
  return std::nullopt;
}

enum class Scale { C, F, K, Rank, Reau };

std::optional<Scale> temperature_unit_name(std::string_view t) {
  if (t == "C" || t == "cel") return Scale::C;
  if (t == "F" || t == "fah") return Scale::F;
  if (t == "K" || t == "kel") return Scale::K;
  if (t == "Rank") return Scale::Rank;
  if (t == "Reau") return Scale::Reau;
  return std::nullopt;
}

double to_celsius(Scale s, double x) {
  switch (s) {
    case Scale::C: return x;
    case Scale::F: return (x - 32) * 5 / 9;
    case Scale::K: return x - 273.15;
    case Scale::Rank: return (x - 491.67) * 5 / 9;
    case Scale::Reau: return x * 5 * 0.25;
  }
  return x;
}

double from_celsius(Scale s, double c) {
  switch (s) {
    case Scale::C: return c;
    case Scale::F: return c * 9 / 5 + 32;
    case Scale::K: return c + 273.15;
    case Scale::Rank: return c * 9 / 5 + 491.67;
    case Scale::Reau: return c * 4 / 5;
  }
  return c;
}

}  // namespace

CellValue fn_convert(Args args) {
  auto x = engineering_number_arg(args, 0);
  if (!x) return x.error();
  auto from = engineering_text_arg(args, 1);
  if (!from) return from.error();
  auto to = engineering_text_arg(args, 2);
  if (!to) return to.error();
  const auto from_scale = temperature_unit_name(*from), to_scale = temperature_unit_name(*to);
  if (from_scale && to_scale) return number_result(from_celsius(*to_scale, to_celsius(*from_scale, *x)));
  const auto a = lookup_unit(*from);
  if (!a) return fail(CellErrorKind::Na, "CONVERT: unrecognized unit '{}'", *from);
  const auto b = lookup_unit(*to);
  if (!b) return fail(CellErrorKind::Na, "CONVERT: unrecognized unit '{}'", *to);
  if (a->category != b->category)
    return fail(CellErrorKind::Na, "CONVERT: cannot convert from '{}' ({}) to '{}' ({})", *from,
                kCategoryNames[static_cast<int>(a->category)], *to, kCategoryNames[static_cast<int>(b->category)]);
  return number_result((*x * a->factor) * a->multiplier / (b->factor * b->multiplier));
}

}  // namespace functions::internal
