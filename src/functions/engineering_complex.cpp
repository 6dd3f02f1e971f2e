// Complex numbers as text ("3+4i", "-j"): COMPLEX and the IM* functions.
#include <cmath>
#include <string>

#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/engineering.h"
#include "values/number_display.h"

namespace functions::internal {
namespace {

using Z = ComplexValue;

std::optional<double> read_number(std::string_view t) { return values::parse_number_text(t); }

bool is_sign_at(std::string_view body, std::size_t p) {
  return (body[p] == '+' || body[p] == '-') && !(p > 0 && (body[p - 1] == 'e' || body[p - 1] == 'E'));
}

// The real part before the last sign and the imaginary part from it.
std::optional<Z> split_at_last_sign(std::string_view body, char suffix) {
  std::size_t p = body.size();
  while (p-- > 0)
    if (is_sign_at(body, p)) break;
  if (p == std::string_view::npos || p == 0) return std::nullopt;
  auto re = read_number(body.substr(0, p));
  if (!re) return std::nullopt;
  const std::string_view imag = body.substr(p);
  double im;
  if (imag == "+") im = 1;
  else if (imag == "-") im = -1;
  else if (auto n = read_number(imag)) im = *n;
  else return std::nullopt;
  return Z{*re, im, suffix};
}

// Reads argument i as a complex text; nullopt inside means "not valid".
std::expected<std::optional<Z>, CellValue> complex_arg(Args args, std::size_t i) {
  auto text = engineering_text_arg(args, i);
  if (!text) return std::unexpected(text.error());
  return parse_complex_text(*text);
}

CellValue complex_result(const Z& z) { return CellValue::text(format_complex(z.suffix, z.re, z.im)); }

std::expected<Z, CellValue> one_complex(Args args, std::string_view name, std::string_view what = "argument") {
  auto z = complex_arg(args, 0);
  if (!z) return std::unexpected(z.error());
  if (!*z) return std::unexpected(fail(CellErrorKind::Num, "{}: {} is not a valid complex number", name, what));
  return **z;
}

template <typename F>
CellValue unary(Args args, std::string_view name, F&& f) {
  auto z = one_complex(args, name);
  if (!z) return z.error();
  return f(*z);
}

Z sin_of(const Z& z) { return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im), z.suffix}; }
Z cos_of(const Z& z) { return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im), z.suffix}; }
Z sinh_of(const Z& z) { return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im), z.suffix}; }
Z cosh_of(const Z& z) { return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im), z.suffix}; }

// (a + bi) / (c + di); nullopt when c² + d² is exactly 0.
std::optional<Z> divide(const Z& n, const Z& d, char suffix) {
  const double h = d.re * d.re + d.im * d.im;
  if (h == 0) return std::nullopt;
  return Z{(n.re * d.re + n.im * d.im) / h, (n.im * d.re - n.re * d.im) / h, suffix};
}

CellValue quotient(std::string_view name, const Z& n, const Z& d, const char* zero) {
  auto q = divide(n, d, n.suffix);
  if (!q) return fail(CellErrorKind::Num, "{}: division by zero ({} = 0)", name, zero);
  return complex_result(*q);
}

CellValue reciprocal(Args args, std::string_view name, Z (*of)(const Z&), const char* zero) {
  return unary(args, name, [&](const Z& z) { return quotient(name, Z{1, 0, z.suffix}, of(z), zero); });
}

CellValue logarithm(Args args, std::string_view name, double divisor) {
  return unary(args, name, [&](const Z& z) {
    const double r2 = z.re * z.re + z.im * z.im;
    if (r2 == 0) return fail(CellErrorKind::Num, "{}: logarithm of zero is undefined", name);
    return complex_result({std::log(std::sqrt(r2)) / divisor, std::atan2(z.im, z.re) / divisor, z.suffix});
  });
}

bool fixes_suffix(const Z& z) { return z.suffix == 'j' || z.im != 0; }

CellValue mismatch(std::string_view name) {
  return fail(CellErrorKind::Value, "{}: mismatched imaginary suffixes ('i' vs 'j')", name);
}

// IMSUM and IMPRODUCT: every argument in turn, with the suffix they agree on.
template <typename Combine>
CellValue fold(Args args, std::string_view name, Z start, Combine&& combine) {
  Z acc = start;
  bool fixed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto z = complex_arg(args, i);
    if (!z) return z.error();
    if (!*z) return fail(CellErrorKind::Num, "{}: argument {} is not a valid complex number", name, i + 1);
    const Z& v = **z;
    if (fixes_suffix(v)) {
      if (!fixed) {
        acc.suffix = v.suffix;
        fixed = true;
      } else if (v.suffix != acc.suffix) {
        return mismatch(name);
      }
    }
    combine(acc, v);
  }
  return complex_result(acc);
}

// IMSUB and IMDIV: both texts read before either is parsed.
struct TwoComplex {
  Z a, b;
  char suffix;
};
std::expected<TwoComplex, CellValue> two_complex(Args args, std::string_view name, const char* first,
                                                 const char* second) {
  auto ta = engineering_text_arg(args, 0);
  if (!ta) return std::unexpected(ta.error());
  auto tb = engineering_text_arg(args, 1);
  if (!tb) return std::unexpected(tb.error());
  auto a = parse_complex_text(*ta);
  if (!a) return std::unexpected(fail(CellErrorKind::Num, "{}: {} is not a valid complex number", name, first));
  auto b = parse_complex_text(*tb);
  if (!b) return std::unexpected(fail(CellErrorKind::Num, "{}: {} is not a valid complex number", name, second));
  if (a->im != 0 && b->im != 0 && a->suffix != b->suffix) return std::unexpected(mismatch(name));
  return TwoComplex{*a, *b, a->im != 0 ? a->suffix : b->suffix};
}

}  // namespace

std::optional<ComplexValue> parse_complex_text(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  const char last = t.back();
  if (last != 'i' && last != 'j') {
    auto n = read_number(t);
    if (!n) return std::nullopt;
    return Z{*n, 0, 'i'};
  }
  const std::string_view body = t.substr(0, t.size() - 1);
  if (body.empty()) return Z{0, 1, last};
  if (body.size() == 1) {
    if (body == "+") return Z{0, 1, last};
    if (body == "-") return Z{0, -1, last};
    if (auto n = read_number(body)) return Z{0, *n, last};
    return split_at_last_sign(body, last);
  }
  bool inner_sign = false;
  for (std::size_t p = 1; p < body.size() && !inner_sign; ++p) inner_sign = is_sign_at(body, p);
  if (!inner_sign)
    if (auto n = read_number(body)) return Z{0, *n, last};
  return split_at_last_sign(body, last);
}

std::string format_complex_part(double x) { return plain_number_text(x == 0 ? 0.0 : x); }

std::string format_complex(char suffix, double re, double im) {
  if (std::fabs(re) < 1e-14) re = 0;
  if (std::fabs(im) < 1e-14) im = 0;
  const std::string s(1, suffix);
  if (im == 0) return format_complex_part(re);
  if (re == 0) {
    if (im == 1) return s;
    if (im == -1) return "-" + s;
    return format_complex_part(im) + s;
  }
  if (im == 1) return format_complex_part(re) + "+" + s;
  if (im == -1) return format_complex_part(re) + "-" + s;
  return format_complex_part(re) + (im < 0 ? "" : "+") + format_complex_part(im) + s;
}

CellValue fn_complex(Args args) {
  auto re = engineering_number_arg(args, 0);
  if (!re) return re.error();
  auto im = engineering_number_arg(args, 1);
  if (!im) return im.error();
  char suffix = 'i';
  if (args.size() > 2) {
    auto s = engineering_text_arg(args, 2);
    if (!s) return s.error();
    if (*s != "i" && *s != "j") return fail(CellErrorKind::Value, "COMPLEX: suffix must be 'i' or 'j', got '{}'", *s);
    suffix = (*s)[0];
  }
  return CellValue::text(format_complex(suffix, *re, *im));
}

CellValue fn_imreal(Args args) {
  return unary(args, "IMREAL", [](const Z& z) { return number_result(z.re); });
}
CellValue fn_imaginary(Args args) {
  return unary(args, "IMAGINARY", [](const Z& z) { return number_result(z.im); });
}
CellValue fn_imabs(Args args) {
  return unary(args, "IMABS", [](const Z& z) { return number_result(std::sqrt(z.re * z.re + z.im * z.im)); });
}
CellValue fn_imargument(Args args) {
  return unary(args, "IMARGUMENT", [](const Z& z) {
    if (z.re == 0 && z.im == 0) return fail(CellErrorKind::Div0, "IMARGUMENT: argument of zero is undefined");
    return number_result(std::atan2(z.im, z.re));
  });
}
CellValue fn_imconjugate(Args args) {
  return unary(args, "IMCONJUGATE", [](const Z& z) { return complex_result({z.re, -z.im, z.suffix}); });
}
CellValue fn_imsqrt(Args args) {
  return unary(args, "IMSQRT", [](const Z& z) {
    const double m = std::sqrt(std::sqrt(z.re * z.re + z.im * z.im));
    const double theta = std::atan2(z.im, z.re) * 0.5;
    return complex_result({m * std::cos(theta), m * std::sin(theta), z.suffix});
  });
}
CellValue fn_imexp(Args args) {
  return unary(args, "IMEXP", [](const Z& z) {
    const double m = std::exp(z.re);
    return complex_result({m * std::cos(z.im), m * std::sin(z.im), z.suffix});
  });
}
CellValue fn_imln(Args args) { return logarithm(args, "IMLN", 1); }
CellValue fn_imlog10(Args args) { return logarithm(args, "IMLOG10", 2.302585092994046); }
CellValue fn_imlog2(Args args) { return logarithm(args, "IMLOG2", 0.6931471805599453); }
CellValue fn_imsin(Args args) {
  return unary(args, "IMSIN", [](const Z& z) { return complex_result(sin_of(z)); });
}
CellValue fn_imcos(Args args) {
  return unary(args, "IMCOS", [](const Z& z) { return complex_result(cos_of(z)); });
}
CellValue fn_imsinh(Args args) {
  return unary(args, "IMSINH", [](const Z& z) { return complex_result(sinh_of(z)); });
}
CellValue fn_imcosh(Args args) {
  return unary(args, "IMCOSH", [](const Z& z) { return complex_result(cosh_of(z)); });
}
CellValue fn_imtan(Args args) {
  return unary(args, "IMTAN", [&](const Z& z) { return quotient("IMTAN", sin_of(z), cos_of(z), "cos(z)"); });
}
CellValue fn_imcot(Args args) {
  return unary(args, "IMCOT", [&](const Z& z) { return quotient("IMCOT", cos_of(z), sin_of(z), "sin(z)"); });
}
CellValue fn_imsec(Args args) { return reciprocal(args, "IMSEC", cos_of, "cos(z)"); }
CellValue fn_imcsc(Args args) { return reciprocal(args, "IMCSC", sin_of, "sin(z)"); }
CellValue fn_imsech(Args args) { return reciprocal(args, "IMSECH", cosh_of, "cosh(z)"); }
CellValue fn_imcsch(Args args) { return reciprocal(args, "IMCSCH", sinh_of, "sinh(z)"); }

CellValue fn_impower(Args args) {
  auto z = one_complex(args, "IMPOWER", "first argument");
  if (!z) return z.error();
  auto n = engineering_number_arg(args, 1);
  if (!n) return n.error();
  const double r2 = z->re * z->re + z->im * z->im;
  if (r2 == 0 && *n <= 0) return fail(CellErrorKind::Num, "IMPOWER: cannot raise zero to a negative or zero power");
  const double theta = std::atan2(z->im, z->re);
  const double m = std::pow(std::sqrt(r2), *n);
  return complex_result({m * std::cos(*n * theta), m * std::sin(*n * theta), z->suffix});
}

CellValue fn_imsum(Args args) {
  return fold(args, "IMSUM", Z{0, 0, 'i'}, [](Z& acc, const Z& v) {
    acc.re += v.re;
    acc.im += v.im;
  });
}

CellValue fn_improduct(Args args) {
  return fold(args, "IMPRODUCT", Z{1, 0, 'i'}, [](Z& acc, const Z& v) {
    const double re = acc.re * v.re - acc.im * v.im;
    const double im = acc.im * v.re + acc.re * v.im;
    acc.re = re;
    acc.im = im;
  });
}

CellValue fn_imsub(Args args) {
  auto p = two_complex(args, "IMSUB", "first argument", "second argument");
  if (!p) return p.error();
  return complex_result({p->a.re - p->b.re, p->a.im - p->b.im, p->suffix});
}

CellValue fn_imdiv(Args args) {
  auto p = two_complex(args, "IMDIV", "numerator", "denominator");
  if (!p) return p.error();
  auto q = divide(p->a, p->b, p->suffix);
  if (!q) return fail(CellErrorKind::Num, "IMDIV: division by zero");
  return complex_result(*q);
}

}  // namespace functions::internal
