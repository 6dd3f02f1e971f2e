// Securities without periodic coupons: DISC, INTRATE, PRICEDISC, RECEIVED,
// YIELDDISC, PRICEMAT, YIELDMAT and the Treasury bills.
#include <cmath>

#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "values/dates.h"

namespace functions::internal {
namespace {

// settlement, maturity, two amounts and the basis, checked in the shared
// order: dates, amounts (through `amounts_bad`), basis.
struct DiscountArgs {
  double settlement, maturity, x, y;
  std::int32_t basis;
  double yf() const { return values::year_fraction(basis, settlement, maturity); }
};

std::expected<DiscountArgs, CellValue> read_discount_args(Args args, std::string_view name, const char* x_name,
                                                          const char* y_name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[5];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  DiscountArgs d{a[0], a[1], a[2], a[3], truncate_int(a[4])};
  if (d.settlement >= d.maturity)
    return std::unexpected(fail(CellErrorKind::Num, "{}: settlement must be before maturity", name));
  if (d.x <= 0 || d.y <= 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: {} and {} must be > 0 ({}={}, {}={})", name, x_name, y_name,
                                x_name, plain_number_text(d.x), y_name, plain_number_text(d.y)));
  if (auto e = check_basis(fmt::format("{}: ", name), d.basis)) return std::unexpected(*e);
  return d;
}

// ((b - a) / divisor) / yf with its zero-fraction message.
CellValue relative_gain(const DiscountArgs& d, double gain, std::string_view name) {
  const double yf = d.yf();
  if (yf == 0) return fail(CellErrorKind::Num, "{}: year fraction is zero", name);
  return number_result(gain / yf);
}

struct BillArgs {
  double settlement, maturity, x, days;
};

// settlement, maturity and the discount or price of a Treasury bill, with its
// checks; days are the actual days to maturity.
std::expected<BillArgs, CellValue> read_bill_args(Args args, std::string_view name, const char* x_name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired};
  double a[3];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  BillArgs b{a[0], a[1], a[2], std::floor(a[1]) - std::floor(a[0])};
  if (b.settlement >= b.maturity)
    return std::unexpected(fail(CellErrorKind::Num, "{}: settlement must be before maturity", name));
  if (b.x <= 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: {} must be > 0, got {}", name, x_name, plain_number_text(b.x)));
  if (b.days > 360)
    return std::unexpected(
        fail(CellErrorKind::Num, "{}: days to maturity must be <= 360, got {}", name, plain_number_text(b.days)));
  return b;
}

double bill_price(double days, double discount) { return ((days * discount) / -360 + 1) * 100; }

// settlement, maturity, issue, rate, a fourth amount and the basis, with the
// date checks of the maturity-interest securities.
struct MaturityArgs {
  double settlement, maturity, issue, rate, x;
  std::int32_t basis;
};

std::expected<MaturityArgs, CellValue> read_maturity_args(Args args, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  MaturityArgs m{a[0], a[1], a[2], a[3], a[4], truncate_int(a[5])};
  if (m.settlement >= m.maturity)
    return std::unexpected(fail(CellErrorKind::Num, "{}: settlement must be before maturity", name));
  if (m.settlement <= m.issue)
    return std::unexpected(fail(CellErrorKind::Num, "{}: issue must be before settlement", name));
  return m;
}

}  // namespace

CellValue fn_disc(Args args) {
  auto d = read_discount_args(args, "DISC", "pr", "redemption");
  if (!d) return d.error();
  return relative_gain(*d, (d->y - d->x) / d->y, "DISC");
}

CellValue fn_intrate(Args args) {
  auto d = read_discount_args(args, "INTRATE", "investment", "redemption");
  if (!d) return d.error();
  return relative_gain(*d, (d->y - d->x) / d->x, "INTRATE");
}

CellValue fn_yielddisc(Args args) {
  auto d = read_discount_args(args, "YIELDDISC", "pr", "redemption");
  if (!d) return d.error();
  return relative_gain(*d, (d->y - d->x) / d->x, "YIELDDISC");
}

CellValue fn_pricedisc(Args args) {
  auto d = read_discount_args(args, "PRICEDISC", "discount", "redemption");
  if (!d) return d.error();
  return number_result(d->y - (d->x * d->y) * d->yf());
}

CellValue fn_received(Args args) {
  auto d = read_discount_args(args, "RECEIVED", "investment", "discount");
  if (!d) return d.error();
  const double q = 1 - d->y * d->yf();
  if (q <= 0) return fail(CellErrorKind::Num, "RECEIVED: denominator (1 - discount * year_frac) is <= 0");
  return number_result(d->x / q);
}

CellValue fn_pricemat(Args args) {
  auto m = read_maturity_args(args, "PRICEMAT");
  if (!m) return m.error();
  const double yield = m->x;
  if (m->rate < 0 || yield < 0)
    return fail(CellErrorKind::Num, "PRICEMAT: rate and yield must be >= 0 (rate={}, yield={})",
                plain_number_text(m->rate), plain_number_text(yield));
  if (auto e = check_basis("PRICEMAT: ", m->basis)) return *e;
  const double yf_im = values::year_fraction(m->basis, m->issue, m->maturity);
  const double yf_sm = values::year_fraction(m->basis, m->settlement, m->maturity);
  const double yf_is = values::year_fraction(m->basis, m->issue, m->settlement);
  const double q = yield * yf_sm + 1;
  if (q <= 0) return fail(CellErrorKind::Num, "PRICEMAT: denominator (1 + yield * year_frac) is <= 0");
  return number_result(((m->rate * yf_im + 1) * 100) / q - (m->rate * 100) * yf_is);
}

CellValue fn_yieldmat(Args args) {
  auto m = read_maturity_args(args, "YIELDMAT");
  if (!m) return m.error();
  const double price = m->x;
  if (m->rate < 0 || price <= 0)
    return fail(CellErrorKind::Num, "YIELDMAT: rate must be >= 0 and pr must be > 0 (rate={}, pr={})",
                plain_number_text(m->rate), plain_number_text(price));
  if (auto e = check_basis("YIELDMAT: ", m->basis)) return *e;
  const double yf_im = values::year_fraction(m->basis, m->issue, m->maturity);
  const double yf_sm = values::year_fraction(m->basis, m->settlement, m->maturity);
  const double yf_is = values::year_fraction(m->basis, m->issue, m->settlement);
  const double q = price / 100 + m->rate * yf_is;
  if (yf_sm <= 0 || q <= 0) return fail(CellErrorKind::Num, "YIELDMAT: denominator or year fraction is <= 0");
  return number_result(((m->rate * yf_im + 1) / q - 1) / yf_sm);
}

CellValue fn_tbillprice(Args args) {
  auto b = read_bill_args(args, "TBILLPRICE", "discount");
  if (!b) return b.error();
  return number_result(bill_price(b->days, b->x));
}

CellValue fn_tbillyield(Args args) {
  auto b = read_bill_args(args, "TBILLYIELD", "price");
  if (!b) return b.error();
  return number_result((360 / b->days) * ((100 - b->x) / b->x));
}

CellValue fn_tbilleq(Args args) {
  auto b = read_bill_args(args, "TBILLEQ", "discount");
  if (!b) return b.error();
  const double p = bill_price(b->days, b->x);
  return number_result((365 / b->days) * ((100 - p) / p));
}

}  // namespace functions::internal
