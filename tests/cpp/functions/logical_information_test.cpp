// Logical and information functions through the registry. Expected values are
// the published edge cases or follow directly from the type rules.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;
using K = CellErrorKind;

TEST(Logical, ConstantsAndTypeTests) {
  CellValue mixed = arr({{txt("a"), num(1)}, {null(), err(K::Div0)}});
  run_cases({
      {"TRUE", {}, boolean(true)},
      {"FALSE", {}, boolean(false)},
      {"NA", {}, err(K::Na)},
      {"ISTEXT", {mixed}, arr({{boolean(true), boolean(false)}, {boolean(false), boolean(false)}})},
      {"ISNA", {arr({{err(K::Na), err(K::Div0)}})}, arr({{boolean(true), boolean(false)}})},
      {"ISTEXT", {err(K::Value)}, boolean(false)},
      {"ISBLANK", {txt("")}, boolean(false)},
      {"ISBLANK", {null()}, boolean(true)},
      {"ISBLANK", {mixed}, arr({{boolean(false), boolean(false)}, {boolean(true), boolean(false)}})},
      {"ISERROR", {err(K::Na)}, boolean(true)},
      {"ISERR", {err(K::Na)}, boolean(false)},
      {"ISERR", {err(K::Circ)}, boolean(true)},
      {"ISNUMBER", {num(0)}, boolean(true)},
      {"ISNUMBER", {txt("1")}, boolean(false)},
      {"ISLOGICAL", {boolean(false)}, boolean(true)},
      {"ISNONTEXT", {null()}, boolean(true)},
      {"ISNONTEXT", {txt("")}, boolean(false)},
      {"ISNONTEXT", {mixed}, arr({{boolean(false), boolean(true)}, {boolean(true), boolean(true)}})},
  });
}

TEST(Logical, Xor) {
  run_cases({
      {"XOR", {boolean(true), boolean(true)}, boolean(false)},
      {"XOR", {boolean(true), num(1), num(0)}, boolean(false)},
      {"XOR", {num(1), num(2), num(3)}, boolean(true)},
      {"XOR", {txt("a"), txt("b")}, err(K::Value, "XOR: no valid boolean arguments provided")},
      {"XOR", {arr({{boolean(true), err(K::Na, "m")}})}, err(K::Na)},
      {"XOR", {arr({{boolean(true), arr({{num(1)}})}})}, err(K::Value, "XOR: could not convert argument to boolean")},
      {"XOR", {arr({{null(), txt("TRUE"), boolean(true)}})}, boolean(true)},
  });
}

TEST(Logical, Switch) {
  run_cases({
      {"SWITCH", {num(2), num(1), txt("a"), num(2), txt("b")}, txt("b")},
      {"SWITCH", {num(0.3), num(0.1 + 0.2), txt("hit")}, txt("hit")},
      {"SWITCH", {txt("abc"), txt("ABC"), txt("hit")}, txt("hit")},
      {"SWITCH", {num(3), num(1), txt("a"), txt("none")}, txt("none")},
      {"SWITCH", {num(3), num(1), txt("a")}, err(K::Na, "SWITCH: no matching value and no default provided")},
      {"SWITCH", {err(K::Div0, "m"), num(1), txt("a")}, err(K::Div0)},
      {"SWITCH", {num(1), txt("1"), txt("a"), boolean(true), txt("b")},
       err(K::Na, "SWITCH: no matching value and no default provided")},
      {"SWITCH", {null(), null(), txt("empty")}, txt("empty")},
      {"SWITCH", {num(1), num(1), err(K::Ref, "kept")}, err(K::Ref, "kept")},
      // The expression broadcasts; the values and results do not.
      {"SWITCH", {arr({{num(1), num(2)}}), num(1), txt("a"), txt("z")}, arr({{txt("a"), txt("z")}})},
  });
}

TEST(Information, ParityAndConversions) {
  run_cases({
      {"ISODD", {num(-3)}, boolean(true)},
      {"ISEVEN", {num(2.9)}, boolean(true)},
      {"ISODD", {txt(" 3 ")}, boolean(true)},
      {"ISODD", {boolean(true)}, err(K::Value, "ISODD: boolean argument is not allowed")},
      {"ISEVEN", {boolean(true)}, err(K::Value, "ISEVEN: boolean argument is not allowed")},
      {"ISODD", {txt("")}, err(K::Value, "ISODD: could not convert to number")},
      {"ISEVEN", {txt("x")}, err(K::Value, "ISEVEN: could not convert to number")},
      {"ISODD", {null()}, boolean(false)},
      {"ISODD", {err(K::Ref, "m")}, err(K::Ref)},
      {"ISEVEN", {arr({{num(1), num(2)}})}, arr({{boolean(false), boolean(true)}})},
      {"ERROR.TYPE", {err(K::Null)}, num(1)},
      {"ERROR.TYPE", {err(K::Div0)}, num(2)},
      {"ERROR.TYPE", {err(K::Value)}, num(3)},
      {"ERROR.TYPE", {err(K::Ref)}, num(4)},
      {"ERROR.TYPE", {err(K::Name)}, num(5)},
      {"ERROR.TYPE", {err(K::Num)}, num(6)},
      {"ERROR.TYPE", {err(K::Na)}, num(7)},
      {"ERROR.TYPE", {err(K::GettingData)}, num(8)},
      {"ERROR.TYPE", {err(K::Spill)}, err(K::Na, "ERROR.TYPE: unrecognized error variant")},
      {"ERROR.TYPE", {err(K::Circ)}, err(K::Na, "ERROR.TYPE: unrecognized error variant")},
      {"ERROR.TYPE", {num(1)}, err(K::Na, "ERROR.TYPE: argument is not an error value")},
      {"ISREF", {num(5)}, boolean(true)},
      {"ISREF", {err(K::Ref)}, boolean(false)},
      {"N", {boolean(true)}, num(1)},
      {"N", {txt("7")}, num(0)},
      {"N", {num(-2.5)}, num(-2.5)},
      {"N", {err(K::Div0, "m")}, err(K::Div0)},
      {"TYPE", {null()}, num(1)},
      {"TYPE", {err(K::Na)}, num(16)},
      {"TYPE", {txt("")}, num(2)},
      {"TYPE", {boolean(false)}, num(4)},
      {"TYPE", {arr({{num(1), txt("a"), boolean(true)}})}, arr({{num(1), num(2), num(4)}})},
      // A nested array is broadcast again by the call protocol, so TYPE sees its element.
      {"TYPE", {arr({{arr({{num(1)}})}})}, arr({{arr({{num(1)}})}})},
      {"TYPE", {arr({{num(1)}})}, arr({{num(1)}})},
      {"SHEET", {}, num(1)},
      {"SHEET", {txt("x")}, num(1)},
      {"SHEETS", {err(K::Ref, "m")}, err(K::Ref)},
  });
}

TEST(Information, TypeOfAnArrayCalledDirectly) {
  const auto* type = functions::FunctionRegistry::instance().get("TYPE");
  std::vector<CellValue> args{arr({{num(1)}})};
  EXPECT_TRUE(is_number(type->eval(args), 64));
}

TEST(Information, CellAndInfo) {
  run_cases({
      {"CELL", {txt("TYPE"), txt("x")}, txt("l")},
      {"CELL", {txt("type"), num(1)}, txt("v")},
      {"CELL", {txt("type")}, txt("b")},
      {"CELL", {txt(" type"), num(1)}, err(K::Na, "CELL: unsupported info_type \" type\"")},
      {"CELL", {txt("contents"), err(K::Ref, "kept")}, err(K::Ref, "kept")},
      {"CELL", {num(1), num(1)}, err(K::Value, "CELL: first argument must be a text info_type")},
      {"CELL", {err(K::Na, "m"), num(1)}, err(K::Na)},
      {"INFO", {txt("RECALC")}, txt("Automatic")},
      {"INFO", {txt("directory")}, txt("/")},
      {"INFO", {txt("numfile")}, num(1)},
      {"INFO", {txt("origin")}, txt("$A$1")},
      {"INFO", {txt("osversion")}, txt("Shortcut")},
      {"INFO", {txt("release")}, txt("16.0")},
      {"INFO", {txt("System")}, txt("pcdos")},
      {"INFO", {num(1)}, err(K::Na, "INFO: unsupported info_type \"1\"")},
      {"INFO", {boolean(true)}, err(K::Na, "INFO: unsupported info_type \"true\"")},
      {"INFO", {arr({{txt("recalc")}})}, err(K::Value, "INFO: could not convert argument to text")},
      {"INFO", {err(K::Div0, "m")}, err(K::Div0)},
  });
}

}  // namespace
