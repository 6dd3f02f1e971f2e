// The declaration table walked against an independent transcription of the
// published function list, the lookup and count checks, and broadcasting.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "functions/registry.h"
#include "support.h"

namespace functions {
namespace {

using test_support::arr;
using test_support::err;
using test_support::num;
using test_support::txt;

// Registration order by family, as published.
constexpr const char* kOrder = R"(
- 1-77, math: ABS, SIGN, COUNTBLANK, MOD, PRODUCT, QUOTIENT, PI, SUMSQ, SUMX2MY2, SUMX2PY2, SUMXMY2, SERIESSUM, INT, ROUND, ROUNDUP, ROUNDDOWN, TRUNC, MROUND, EVEN, ODD, CEILING, CEILING.MATH, CEILING.PRECISE, ISO.CEILING, FLOOR, FLOOR.MATH, FLOOR.PRECISE, SIN, COS, TAN, ASIN, ACOS, ATAN, ATAN2, DEGREES, RADIANS, COT, ACOT, SEC, CSC, LOG, LOG10, LN, EXP, POWER, SQRT, SQRTPI, SINH, COSH, TANH, ASINH, ACOSH, ATANH, COTH, ACOTH, SECH, CSCH, FACT, FACTDOUBLE, COMBIN, COMBINA, PERMUT, PERMUTATIONA, GCD, LCM, MULTINOMIAL, BASE, DECIMAL, ROMAN, ARABIC, MMULT, MDETERM, MINVERSE, MUNIT, RAND, RANDBETWEEN, RANDARRAY.
- 78-121, text: LEN, LEFT, RIGHT, MID, UPPER, LOWER, PROPER, TRIM, CLEAN, T, FIND, SEARCH, SUBSTITUTE, REPLACE, CONCATENATE, CONCAT, TEXTJOIN, REPT, EXACT, TEXT, VALUE, CHAR, CODE, DOLLAR, FIXED, NUMBERVALUE, VALUETOTEXT, ARRAYTOTEXT, UNICHAR, UNICODE, LEFTB, RIGHTB, MIDB, LENB, FINDB, SEARCHB, REPLACEB, ASC, DBCS, JIS, PHONETIC, TEXTBEFORE, TEXTAFTER, TEXTSPLIT.
- 122-131, logical: TRUE, FALSE, NA, ISERROR, ISNA, ISBLANK, ISNUMBER, ISTEXT, SWITCH, XOR.
- 132-156, lookup and dynamic arrays: LOOKUP, FILTER, SORT, UNIQUE, SEQUENCE, SORTBY, CHOOSE, CHOOSECOLS, CHOOSEROWS, DROP, EXPAND, TAKE, TRANSPOSE, FORMULATEXT, HYPERLINK, XLOOKUP, XMATCH, ADDRESS, AREAS, HSTACK, VSTACK, TOCOL, TOROW, WRAPCOLS, WRAPROWS.
- 157-164, conditional aggregates: SUMIF, COUNTIF, AVERAGEIF, SUMIFS, COUNTIFS, AVERAGEIFS, MAXIFS, MINIFS.
- 165-299, statistics: MEDIAN, MODE, AVERAGEA, GEOMEAN, HARMEAN, TRIMMEAN, MODE.SNGL, MODE.MULT, STDEV, STDEV.S, STDEV.P, AVEDEV, DEVSQ, STDEVA, STDEVP, STDEVPA, VAR.S, VAR, VAR.P, VARP, VARA, VARPA, PERCENTILE, PERCENTILE.INC, PERCENTILE.EXC, PERCENTRANK, PERCENTRANK.INC, PERCENTRANK.EXC, QUARTILE, QUARTILE.INC, QUARTILE.EXC, LARGE, SMALL, RANK, RANK.EQ, RANK.AVG, CORREL, PEARSON, COVAR, COVARIANCE.P, COVARIANCE.S, FISHER, FISHERINV, FORECAST, FORECAST.LINEAR, SLOPE, INTERCEPT, RSQ, STEYX, LINEST, LOGEST, TREND, GROWTH, FORECAST.ETS, FORECAST.ETS.CONFINT, FORECAST.ETS.SEASONALITY, FORECAST.ETS.STAT, PROB, FREQUENCY, KURT, SKEW, SKEW.P, MAXA, MINA, NORM.DIST, NORMDIST, NORM.INV, NORMINV, NORM.S.DIST, NORMSDIST, NORM.S.INV, NORMSINV, STANDARDIZE, T.DIST, T.DIST.2T, T.DIST.RT, TDIST, T.INV, T.INV.2T, TINV, CHISQ.DIST, CHISQ.DIST.RT, CHIDIST, CHISQ.INV, CHISQ.INV.RT, CHIINV, F.DIST, F.DIST.RT, FDIST, F.INV, F.INV.RT, FINV, BINOM.DIST, BINOMDIST, BINOM.DIST.RANGE, BINOM.INV, CRITBINOM, POISSON.DIST, POISSON, EXPON.DIST, EXPONDIST, NEGBINOM.DIST, NEGBINOMDIST, LOGNORM.DIST, LOGNORMDIST, LOGNORM.INV, LOGINV, WEIBULL.DIST, WEIBULL, BETA.DIST, BETADIST, BETA.INV, BETAINV, GAMMA, GAMMA.DIST, GAMMADIST, GAMMA.INV, GAMMAINV, GAMMALN, GAMMALN.PRECISE, GAUSS, PHI, HYPGEOM.DIST, HYPGEOMDIST, CONFIDENCE.NORM, CONFIDENCE, CONFIDENCE.T, T.TEST, TTEST, F.TEST, FTEST, CHISQ.TEST, CHITEST, Z.TEST, ZTEST.
- 300-322, date and time: DATE, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, DATEVALUE, EDATE, EOMONTH, WEEKDAY, DATEDIF, DAYS, NETWORKDAYS, DAYS360, ISOWEEKNUM, NETWORKDAYS.INTL, TIME, TIMEVALUE, WEEKNUM, WORKDAY, WORKDAY.INTL, YEARFRAC.
- 323-374, financial: PV, FV, PMT, NPER, RATE, FVSCHEDULE, IPMT, PPMT, ISPMT, CUMIPMT, CUMPRINC, SLN, SYD, DB, DDB, VDB, AMORLINC, AMORDEGRC, NPV, IRR, XNPV, XIRR, MIRR, ACCRINT, ACCRINTM, COUPDAYBS, COUPDAYS, COUPDAYSNC, COUPNCD, COUPNUM, COUPPCD, DURATION, MDURATION, PRICE, YIELD, DISC, INTRATE, PRICEDISC, PRICEMAT, RECEIVED, YIELDDISC, YIELDMAT, TBILLEQ, TBILLPRICE, TBILLYIELD, DOLLARDE, DOLLARFR, EFFECT, NOMINAL, PDURATION, RRI, EUROCONVERT.
- 375-428, engineering: BIN2DEC, BIN2HEX, BIN2OCT, DEC2BIN, DEC2HEX, DEC2OCT, HEX2BIN, HEX2DEC, HEX2OCT, OCT2BIN, OCT2DEC, OCT2HEX, BESSELI, BESSELJ, BESSELK, BESSELY, BITAND, BITOR, BITXOR, BITLSHIFT, BITRSHIFT, DELTA, GESTEP, COMPLEX, IMABS, IMAGINARY, IMARGUMENT, IMCONJUGATE, IMCOS, IMCOSH, IMCOT, IMCSC, IMCSCH, IMDIV, IMEXP, IMLN, IMLOG10, IMLOG2, IMPOWER, IMPRODUCT, IMREAL, IMSEC, IMSECH, IMSIN, IMSINH, IMSQRT, IMSUB, IMSUM, IMTAN, ERF, ERF.PRECISE, ERFC, ERFC.PRECISE, CONVERT.
- 429-440, database: DSUM, DAVERAGE, DCOUNT, DCOUNTA, DGET, DMAX, DMIN, DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP.
- 441-453, information: ISERR, ISEVEN, ISODD, ISLOGICAL, ISNONTEXT, ISREF, N, TYPE, ERROR.TYPE, CELL, INFO, SHEET, SHEETS.
)";

// Declarations: min | max | scalar positions | array result | names.
constexpr const char* kDeclarations = R"(
| 0 | 0 | none | no | PI, RAND (volatile), TRUE, FALSE, NA |
| 0 | 1 | none | no | SHEET, SHEETS |
| 0 | 5 | none | yes | RANDARRAY (volatile) |
| 1 | 1 | all | no | ABS, SIGN, INT, EVEN, ODD, SIN, COS, TAN, ASIN, ACOS, ATAN, DEGREES, RADIANS, COT, ACOT, SEC, CSC, LOG10, LN, EXP, SQRT, SQRTPI, SINH, COSH, TANH, ASINH, ACOSH, ATANH, COTH, ACOTH, SECH, CSCH, FACT, FACTDOUBLE, ARABIC, LEN, T, VALUE, CHAR, CODE, UNICHAR, UNICODE, LENB, ASC, DBCS, JIS, PHONETIC, FISHER, FISHERINV, NORMSDIST, NORM.S.INV, NORMSINV, GAMMA, GAMMALN, GAMMALN.PRECISE, GAUSS, PHI, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, DATEVALUE, ISOWEEKNUM, TIMEVALUE, BIN2DEC, HEX2DEC, OCT2DEC, IMABS, IMAGINARY, IMARGUMENT, IMCONJUGATE, IMCOS, IMCOSH, IMCOT, IMCSC, IMCSCH, IMEXP, IMLN, IMLOG10, IMLOG2, IMREAL, IMSEC, IMSECH, IMSIN, IMSINH, IMSQRT, IMTAN, ERF.PRECISE, ERFC, ERFC.PRECISE, ISEVEN, ISODD, ISREF, N, TYPE, ERROR.TYPE |
| 1 | 1 | none | no | COUNTBLANK, MDETERM, UPPER, LOWER, PROPER, TRIM, CLEAN, ISERROR, ISNA, ISBLANK, ISNUMBER, ISTEXT, FORMULATEXT, AREAS, ISERR, ISLOGICAL, ISNONTEXT, INFO |
| 1 | 1 | none | yes | MINVERSE, MUNIT, TRANSPOSE |
| 1 | 2 | all | no | ROUND, ROUNDUP, ROUNDDOWN, TRUNC, CEILING.PRECISE, ISO.CEILING, FLOOR.PRECISE, LOG, ROMAN, LEFT, RIGHT, DOLLAR, LEFTB, RIGHTB, WEEKDAY, WEEKNUM, BIN2HEX, BIN2OCT, DEC2BIN, DEC2HEX, DEC2OCT, HEX2BIN, HEX2OCT, OCT2BIN, OCT2HEX, DELTA, GESTEP, ERF |
| 1 | 2 | none | no | VALUETOTEXT, ARRAYTOTEXT, HYPERLINK, IRR, CELL |
| 1 | 3 | all | no | CEILING.MATH, FLOOR.MATH, FIXED, NUMBERVALUE |
| 1 | 3 | none | yes | UNIQUE, TOCOL, TOROW |
| 1 | 4 | none | yes | SORT, SEQUENCE, LINEST, LOGEST, TREND, GROWTH |
| 1 | any | all | no | CONCATENATE |
| 1 | any | none | no | PRODUCT, SUMSQ, GCD, LCM, MULTINOMIAL, CONCAT, XOR, MEDIAN, MODE, AVERAGEA, GEOMEAN, HARMEAN, MODE.SNGL, STDEV, STDEV.S, STDEV.P, AVEDEV, DEVSQ, STDEVA, STDEVP, STDEVPA, VAR.S, VAR, VAR.P, VARP, VARA, VARPA, KURT, SKEW, SKEW.P, MAXA, MINA, IMPRODUCT, IMSUM |
| 1 | any | none | yes | HSTACK, VSTACK, MODE.MULT |
| 2 | 2 | all | no | MOD, QUOTIENT, MROUND, CEILING, FLOOR, ATAN2, POWER, COMBIN, COMBINA, PERMUT, PERMUTATIONA, DECIMAL, REPT, EXACT, TEXT, NORM.S.DIST, T.DIST.2T, T.DIST.RT, T.INV, T.INV.2T, TINV, CHISQ.DIST.RT, CHIDIST, CHISQ.INV, CHISQ.INV.RT, CHIINV, EDATE, EOMONTH, DAYS, DOLLARDE, DOLLARFR, EFFECT, NOMINAL, BESSELI, BESSELJ, BESSELK, BESSELY, BITAND, BITOR, BITXOR, BITLSHIFT, BITRSHIFT, IMDIV, IMPOWER, IMSUB |
| 2 | 2 | none | no | SUMX2MY2, SUMX2PY2, SUMXMY2, RANDBETWEEN (volatile), TRIMMEAN, PERCENTILE, PERCENTILE.INC, PERCENTILE.EXC, QUARTILE, QUARTILE.INC, QUARTILE.EXC, LARGE, SMALL, CORREL, PEARSON, COVAR, COVARIANCE.P, COVARIANCE.S, SLOPE, INTERCEPT, RSQ, STEYX, F.TEST, FTEST, CHISQ.TEST, CHITEST, FVSCHEDULE |
| 2 | 2 | none | yes | MMULT, FREQUENCY |
| 2 | 3 | all | no | BASE, FIND, SEARCH, FINDB, SEARCHB, DAYS360, YEARFRAC, COMPLEX |
| 2 | 3 | positions 0 and 1 | no | NETWORKDAYS, WORKDAY |
| 2 | 3 | none | no | LOOKUP, PERCENTRANK, PERCENTRANK.INC, PERCENTRANK.EXC, RANK, RANK.EQ, RANK.AVG, Z.TEST, ZTEST, XIRR |
| 2 | 3 | none | yes | FILTER, DROP, TAKE, WRAPCOLS, WRAPROWS |
| 2 | 4 | positions 0 to 2 | no | NETWORKDAYS.INTL, WORKDAY.INTL |
| 2 | 4 | none | no | XMATCH, FORECAST.ETS.SEASONALITY |
| 2 | 4 | none | yes | EXPAND |
| 2 | 5 | all | no | ADDRESS |
| 2 | 6 | all | no | TEXTBEFORE, TEXTAFTER |
| 2 | 6 | all | yes | TEXTSPLIT |
| 2 | any | none | no | CHOOSE, NPV |
| 2 | any | none | yes | SORTBY, CHOOSECOLS, CHOOSEROWS |
| 3 | 3 | all | no | MID, MIDB, NORM.INV, NORMINV, STANDARDIZE, T.DIST, TDIST, CHISQ.DIST, F.DIST.RT, FDIST, F.INV, F.INV.RT, FINV, BINOM.INV, CRITBINOM, POISSON.DIST, POISSON, EXPON.DIST, EXPONDIST, NEGBINOMDIST, LOGNORMDIST, LOGNORM.INV, LOGINV, GAMMA.INV, GAMMAINV, CONFIDENCE.NORM, CONFIDENCE, CONFIDENCE.T, DATE, DATEDIF, TIME, SLN, TBILLEQ, TBILLPRICE, TBILLYIELD, PDURATION, RRI, CONVERT |
| 3 | 3 | none | no | FORECAST, FORECAST.LINEAR, XNPV, MIRR, DSUM, DAVERAGE, DCOUNT, DCOUNTA, DGET, DMAX, DMIN, DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP |
| 3 | 4 | all | no | SUBSTITUTE, BINOM.DIST.RANGE, COUPDAYBS, COUPDAYS, COUPDAYSNC, COUPNCD, COUPNUM, COUPPCD |
| 3 | 4 | none | no | PROB |
| 3 | 5 | all | no | BETADIST, BETA.INV, BETAINV, PV, FV, PMT, NPER, EUROCONVERT |
| 3 | 6 | all | no | RATE |
| 3 | 6 | none | no | XLOOKUP, FORECAST.ETS, FORECAST.ETS.STAT |
| 3 | 7 | none | no | FORECAST.ETS.CONFINT |
| 3 | any | position 0 | no | SWITCH |
| 3 | any | none | no | TEXTJOIN |
| 4 | 4 | all | no | REPLACE, REPLACEB, NORM.DIST, NORMDIST, F.DIST, BINOM.DIST, BINOMDIST, NEGBINOM.DIST, LOGNORM.DIST, WEIBULL.DIST, WEIBULL, GAMMA.DIST, GAMMADIST, HYPGEOMDIST, ISPMT, SYD |
| 4 | 4 | none | no | SERIESSUM, T.TEST, TTEST |
| 4 | 5 | all | no | DB, DDB, ACCRINTM, DISC, INTRATE, PRICEDISC, RECEIVED, YIELDDISC |
| 4 | 6 | all | no | BETA.DIST, IPMT, PPMT |
| 5 | 5 | all | no | HYPGEOM.DIST |
| 5 | 6 | all | no | DURATION, MDURATION, PRICEMAT, YIELDMAT |
| 5 | 7 | all | no | VDB |
| 6 | 6 | all | no | CUMIPMT, CUMPRINC |
| 6 | 7 | all | no | AMORLINC, AMORDEGRC, PRICE, YIELD |
| 6 | 8 | all | no | ACCRINT |
)";

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ',')) {
    auto b = item.find_first_not_of(' ');
    auto e = item.find_last_not_of(" .");
    out.push_back(item.substr(b, e - b + 1));
  }
  return out;
}

struct PublishedFamily {
  int first, last;
  std::string family;
  std::vector<std::string> names;
};

std::vector<PublishedFamily> published_order() {
  std::vector<PublishedFamily> out;
  std::regex line(R"(- (\d+)-(\d+), ([a-z ]+): (.*))");
  std::stringstream ss(kOrder);
  std::string l;
  while (std::getline(ss, l)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    out.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3], split_names(m[4])});
  }
  return out;
}

struct Declared {
  std::size_t min;
  std::optional<std::size_t> max;
  std::string scalar;
  bool array;
  bool is_volatile;
};

std::map<std::string, Declared> published_declarations() {
  std::map<std::string, Declared> out;
  std::regex line(R"(\| (\d) \| (\d|any) \| ([^|]+) \| (yes|no) \| (.*) \|)");
  std::stringstream ss(kDeclarations);
  std::string l;
  while (std::getline(ss, l)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    std::string scalar = m[3];
    scalar.erase(scalar.find_last_not_of(' ') + 1);
    for (std::string name : split_names(m[5])) {
      bool vol = false;
      if (auto p = name.find(" (volatile)"); p != std::string::npos) {
        name.erase(p);
        vol = true;
      }
      Declared d{std::stoul(m[1]), std::nullopt, scalar, m[4] == "yes", vol};
      if (m[2] != "any") d.max = std::stoul(m[2]);
      EXPECT_TRUE(out.emplace(name, d).second) << name;
    }
  }
  return out;
}

bool published_scalar(const std::string& rule, std::size_t i) {
  if (rule == "none") return false;
  if (rule == "all") return true;
  if (rule == "position 0") return i == 0;
  if (rule == "positions 0 and 1") return i <= 1;
  if (rule == "positions 0 to 2") return i <= 2;
  ADD_FAILURE() << "unknown scalar rule " << rule;
  return false;
}

const std::set<std::string> kCriteria = {"SUMIF",  "COUNTIF",    "AVERAGEIF", "SUMIFS",
                                         "COUNTIFS", "AVERAGEIFS", "MAXIFS",    "MINIFS"};

TEST(FunctionTable, RegistrationOrderFamiliesAndKinds) {
  auto table = FunctionRegistry::instance().entries();
  ASSERT_EQ(table.size(), 453u);
  int builtins = 0, criteria = 0;
  for (const PublishedFamily& fam : published_order()) {
    ASSERT_EQ(fam.names.size(), static_cast<std::size_t>(fam.last - fam.first + 1)) << fam.family;
    for (int pos = fam.first; pos <= fam.last; ++pos) {
      const FunctionEntry& e = table[pos - 1];
      const std::string& name = fam.names[pos - fam.first];
      EXPECT_EQ(e.name, name) << "position " << pos;
      EXPECT_EQ(FunctionRegistry::instance().get(name), &e) << name;
      EXPECT_EQ(FunctionRegistry::instance().index_of(e), static_cast<std::size_t>(pos - 1));
      bool is_criteria = pos >= 157 && pos <= 164;
      EXPECT_EQ(is_criteria, kCriteria.count(name) == 1) << name;
      EXPECT_EQ(e.kind, is_criteria ? FunctionEntry::Kind::Criteria : FunctionEntry::Kind::Builtin) << name;
      (is_criteria ? criteria : builtins)++;
      EXPECT_EQ(family_name(e.family), fam.family) << name;
    }
  }
  EXPECT_EQ(builtins, 445);
  EXPECT_EQ(criteria, 8);
}

TEST(FunctionTable, DeclarationsMatchPublishedTable) {
  auto declared = published_declarations();
  ASSERT_EQ(declared.size(), 445u);
  int volatiles = 0;
  for (const auto& [name, d] : declared) {
    const FunctionEntry* e = FunctionRegistry::instance().get(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->kind, FunctionEntry::Kind::Builtin) << name;
    EXPECT_EQ(e->min_args(), d.min) << name;
    EXPECT_EQ(e->max_args(), d.max) << name;
    EXPECT_EQ(e->returns_array(), d.array) << name;
    EXPECT_EQ(e->is_volatile(), d.is_volatile) << name;
    volatiles += e->is_volatile();
    // Far positions too: "all" covers the repeated arguments of open-ended functions.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 40u})
      EXPECT_EQ(e->is_scalar_param(i), published_scalar(d.scalar, i)) << name << " position " << i;
  }
  EXPECT_EQ(volatiles, 3);
}

TEST(FunctionTable, CriteriaSignatures) {
  struct Row {
    const char* name;
    std::size_t min;
    std::optional<std::size_t> max;
    std::vector<CriteriaParamKind> kinds;  // first positions
  };
  using K = CriteriaParamKind;
  const Row rows[] = {
      {"SUMIF", 2, 3, {K::Range, K::Criteria, K::Range, K::Scalar}},
      {"COUNTIF", 2, 2, {K::Range, K::Criteria, K::Scalar}},
      {"AVERAGEIF", 2, 3, {K::Range, K::Criteria, K::Range, K::Scalar}},
      {"SUMIFS", 3, std::nullopt, {K::Range, K::Range, K::Criteria, K::Range, K::Criteria}},
      {"COUNTIFS", 2, std::nullopt, {K::Range, K::Criteria, K::Range, K::Criteria}},
      {"AVERAGEIFS", 3, std::nullopt, {K::Range, K::Range, K::Criteria, K::Range, K::Criteria}},
      {"MAXIFS", 3, std::nullopt, {K::Range, K::Range, K::Criteria, K::Range}},
      {"MINIFS", 3, std::nullopt, {K::Range, K::Range, K::Criteria, K::Range}},
  };
  for (const Row& r : rows) {
    const FunctionEntry* e = FunctionRegistry::instance().get(r.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->min_args(), r.min) << r.name;
    EXPECT_EQ(e->max_args(), r.max) << r.name;
    EXPECT_FALSE(e->returns_array());
    EXPECT_FALSE(e->is_volatile());
    for (std::size_t i = 0; i < r.kinds.size(); ++i) EXPECT_EQ(e->signature->kind_at(i), r.kinds[i]) << r.name << i;
    // Never broadcast: no parameter is scalar within the signature.
    for (std::size_t i = 0; i < (r.max ? *r.max : 9u); ++i) EXPECT_FALSE(e->is_scalar_param(i)) << r.name << i;
    EXPECT_FALSE(e->default_arg(0).has_value());
  }
}

TEST(FunctionTable, OmittedArgumentValues) {
  // position -> expected value, as published; every other function has none.
  const std::map<std::string, std::map<std::size_t, CellValue>> published = {
      {"LOG", {{1, num(10)}}},
      {"LEFT", {{1, num(1)}}},
      {"RIGHT", {{1, num(1)}}},
      {"WEEKDAY", {{1, num(1)}}},
      {"WEEKNUM", {{1, num(1)}}},
      {"SORT", {{1, num(1)}, {2, num(1)}, {3, CellValue::boolean(false)}}},
      {"SORTBY", {{2, num(1)}, {4, num(1)}, {6, num(1)}, {8, num(1)}}},
      {"XLOOKUP", {{3, err(CellErrorKind::Na)}, {4, num(0)}, {5, num(1)}}},
      {"PERCENTRANK.INC", {{2, num(3)}}},
      {"PERCENTRANK.EXC", {{2, num(3)}}},
      {"BETA.DIST", {{4, num(0)}, {5, num(1)}}},
      {"BETADIST", {{3, num(0)}, {4, num(1)}}},
      {"BETA.INV", {{3, num(0)}, {4, num(1)}}},
      {"BETAINV", {{3, num(0)}, {4, num(1)}}},
      {"RATE", {{5, num(0.1)}}},
      {"DB", {{4, num(12)}}},
      {"DDB", {{4, num(2)}}},
      {"VDB", {{5, num(2)}, {6, CellValue::boolean(false)}}},
  };
  for (const FunctionEntry& e : FunctionRegistry::instance().entries()) {
    auto it = published.find(std::string(e.name));
    for (std::size_t i = 0; i < 9; ++i) {
      auto got = e.default_arg(i);
      const CellValue* want = nullptr;
      if (it != published.end()) {
        auto p = it->second.find(i);
        if (p != it->second.end()) want = &p->second;
      }
      if (!want) {
        EXPECT_FALSE(got.has_value()) << e.name << " position " << i;
        continue;
      }
      ASSERT_TRUE(got.has_value()) << e.name << " position " << i;
      EXPECT_EQ(test_support::show(*got), test_support::show(*want)) << e.name << " position " << i;
      EXPECT_FALSE(got->has_error_message());
    }
  }
}

TEST(FunctionTable, EveryRowHasABody) {
  for (const FunctionEntry& e : FunctionRegistry::instance().entries()) EXPECT_TRUE(e.implemented()) << e.name;
}

TEST(Registry, LookupIgnoresCaseAndSkipsEvaluatorNames) {
  const auto& reg = FunctionRegistry::instance();
  ASSERT_NE(reg.get("ABS"), nullptr);
  EXPECT_EQ(reg.get("abs"), reg.get("ABS"));
  EXPECT_EQ(reg.get("Floor.Precise"), reg.get("FLOOR.PRECISE"));
  EXPECT_EQ(reg.get("sum"), nullptr);
  EXPECT_EQ(reg.get(""), nullptr);
  EXPECT_TRUE(test_support::is_error(test_support::call("sum", {num(1)}), CellErrorKind::Name,
                                     "Unknown function 'sum'"));
}

TEST(Registry, ArgumentCountMessagesUseTheCallersSpelling) {
  using test_support::call;
  using test_support::is_error;
  EXPECT_TRUE(is_error(call("ROUND", {num(1), num(2), num(3)}), CellErrorKind::Value,
                       "ROUND accepts at most 2 argument(s), got 3"));
  EXPECT_TRUE(is_error(call("round", {num(1), num(2), num(3)}), CellErrorKind::Value,
                       "round accepts at most 2 argument(s), got 3"));
  EXPECT_TRUE(is_error(call("COUNTIFS", {num(1)}), CellErrorKind::Value,
                       "COUNTIFS requires at least 2 argument(s), got 1"));
  EXPECT_TRUE(is_error(call("PI", {num(1)}), CellErrorKind::Value, "PI accepts at most 0 argument(s), got 1"));
  std::vector<CellValue> nine(9, num(1));
  EXPECT_TRUE(is_error(call("ACCRINT", nine), CellErrorKind::Value, "ACCRINT accepts at most 8 argument(s), got 9"));
  EXPECT_TRUE(is_error(call("SUMIF", {num(1), num(2), num(3), num(4)}), CellErrorKind::Value,
                       "SUMIF accepts at most 3 argument(s), got 4"));
}

// A probe function: shows the arguments it received, so tests see exactly
// what broadcasting passed in.
CellValue show_args(std::span<const CellValue> args) {
  std::string s;
  for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "|" : "") + test_support::show(args[i]);
  return CellValue::text(s);
}

FunctionEntry probe(std::uint8_t scalar, bool array_result = false) {
  return FunctionEntry{"PROBE", FunctionEntry::Kind::Builtin, Family::Math, 0, kAnyArgs, scalar, array_result,
                       false, nullptr, show_args, nullptr};
}

std::string shape(const CellValue& v) {
  if (!v.is_array()) return test_support::show(v);
  return std::to_string(v.as_array().rows()) + "x" + std::to_string(v.as_array().cols());
}

TEST(Broadcast, ResultShapes) {
  CellValue col3 = arr({{num(1)}, {num(2)}, {num(3)}});
  CellValue row4 = arr({{num(1), num(2), num(3), num(4)}});
  CellValue m3x2 = arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}});
  CellValue m2x2 = arr({{num(1), num(2)}, {num(3), num(4)}});
  CellValue one = arr({{num(7)}});
  FunctionEntry all = probe(kScalarAll);
  struct Case {
    std::vector<CellValue> args;
    std::string shape;
  };
  const Case cases[] = {
      {{col3, row4}, "3x4"},
      {{m3x2, col3}, "3x2"},
      {{m3x2, m2x2}, "#VALUE!"},
      {{one, m3x2}, "3x2"},
      {{one, one}, "1x1"},
      {{one}, "1x1"},
      {{m3x2}, "3x2"},
      {{row4, txt("x")}, "1x4"},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(invoke_with_broadcast(all, c.args)), c.shape) << c.shape;
  // A shape conflict carries no message.
  EXPECT_TRUE(test_support::is_error(invoke_with_broadcast(all, std::vector{m3x2, m2x2}), CellErrorKind::Value));
}

TEST(Broadcast, ElementsLineUpByRowAndColumn) {
  FunctionEntry all = probe(kScalarAll);
  CellValue col = arr({{num(1)}, {num(2)}});
  CellValue row = arr({{txt("a"), txt("b"), txt("c")}});
  CellValue r = invoke_with_broadcast(all, std::vector{col, row, num(9)});
  EXPECT_EQ(test_support::show(r),
            "{2x3:\"1|\"a\"|9\",\"1|\"b\"|9\",\"1|\"c\"|9\",\"2|\"a\"|9\",\"2|\"b\"|9\",\"2|\"c\"|9\"}");
}

TEST(Broadcast, OnlyScalarPositionsAreBroadcast) {
  CellValue a = arr({{num(1), num(2)}});
  // Leading scalar positions only (NETWORKDAYS-like): the third array goes whole.
  FunctionEntry two = probe(2);
  EXPECT_EQ(test_support::show(invoke_with_broadcast(two, std::vector{num(5), a, a})),
            "{1x2:\"5|1|{1x2:1,2}\",\"5|2|{1x2:1,2}\"}");
  // Array results are never broadcast.
  FunctionEntry whole = probe(kScalarAll, true);
  EXPECT_EQ(test_support::show(invoke_with_broadcast(whole, std::vector{a})), "\"{1x2:1,2}\"");
  FunctionEntry none = probe(kScalarNone);
  EXPECT_EQ(test_support::show(invoke_with_broadcast(none, std::vector{a})), "\"{1x2:1,2}\"");
}

TEST(Broadcast, EmptyArrays) {
  FunctionEntry all = probe(kScalarAll);
  CellValue empty3 = CellValue::array({}, 3);
  CellValue r = invoke_with_broadcast(all, std::vector{empty3});
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().size(), 0u);
  EXPECT_EQ(r.as_array().cols(), 3u);
  // Beside another array, the missing elements of an empty one are #N/A.
  CellValue col2 = arr({{num(1)}, {num(2)}});
  EXPECT_EQ(test_support::show(invoke_with_broadcast(all, std::vector{col2, empty3})),
            "{2x3:\"1|#N/A\",\"1|#N/A\",\"1|#N/A\",\"2|#N/A\",\"2|#N/A\",\"2|#N/A\"}");
}

TEST(Broadcast, NestedArraysBroadcastAgain) {
  FunctionEntry all = probe(kScalarAll);
  CellValue inner = arr({{num(1), num(2)}});
  CellValue outer = arr({{inner, num(3)}});
  EXPECT_EQ(test_support::show(invoke_with_broadcast(all, std::vector{outer})), "{1x2:{1x2:\"1\",\"2\"},\"3\"}");
}

TEST(Broadcast, CellCapAnswersCalc) {
  FunctionEntry all = probe(kScalarAll);
  all.eval = [](std::span<const CellValue>) { return CellValue::number(0); };
  // 2,000,000 cells are allowed: a 2000 x 1000 outer product stays below the cap.
  std::vector<CellValue> c(2000, num(1)), r(1000, num(2));
  CellValue col = CellValue::array(c, 1), row = CellValue::array(r, 1000);
  CellValue ok = invoke_with_broadcast(all, std::vector{col, row});
  ASSERT_TRUE(ok.is_array());
  EXPECT_EQ(ok.as_array().size(), 2'000'000u);
  std::vector<CellValue> c2(2001, num(1));
  CellValue over = invoke_with_broadcast(all, std::vector{CellValue::array(c2, 1), row});
  EXPECT_TRUE(test_support::is_error_kind(over, CellErrorKind::Calc));
  // Nested arrays share the budget: 2001 inner arrays of 1000 elements.
  CellValue inner = CellValue::array(r, 1000);
  std::vector<CellValue> outer(2001, inner);
  EXPECT_TRUE(test_support::is_error_kind(invoke_with_broadcast(all, std::vector{CellValue::array(outer, 1)}),
                                          CellErrorKind::Calc));
}

TEST(Broadcast, ConditionalAggregatesShortCircuitNonCriteriaErrors) {
  // The registered COUNTIF and SUMIF declarations with a probe body.
  FunctionEntry countif = *FunctionRegistry::instance().get("COUNTIF");
  countif.eval = show_args;
  FunctionEntry sumif = *FunctionRegistry::instance().get("SUMIF");
  sumif.eval = show_args;
  CellValue div0 = err(CellErrorKind::Div0, "boom");
  EXPECT_TRUE(test_support::is_error(invoke_with_broadcast(sumif, std::vector{div0, num(1)}), CellErrorKind::Div0));
  EXPECT_TRUE(test_support::is_error(invoke_with_broadcast(sumif, std::vector{num(1), num(1), div0}),
                                     CellErrorKind::Div0));
  // A criterion may be an error; it reaches the body with its message.
  CellValue na = err(CellErrorKind::Na, "why");
  EXPECT_EQ(test_support::show(invoke_with_broadcast(countif, std::vector{num(1), na})), "\"1|#N/A \"why\"\"");
  // Arrays reach the conditional aggregates whole.
  CellValue a = arr({{num(1), num(2)}});
  EXPECT_EQ(test_support::show(invoke_with_broadcast(countif, std::vector{a, a})), "\"{1x2:1,2}|{1x2:1,2}\"");
}

}  // namespace
}  // namespace functions
