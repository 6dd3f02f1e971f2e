#include "formula/parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/col_letters.h"
#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "formula/lexer.h"
#include "formula/structured_ref.h"

namespace formula {
namespace {

using namespace chars;

// A step either succeeds, fails softly (the caller may try another
// alternative) or fails committed (no alternative can apply). `at` is where
// the attempt stopped; the entry turns it into the error's position.
struct Failure {
  bool committed;
  const char* at;
};
using Result = std::expected<NodePtr, Failure>;

struct CellToken {
  std::uint32_t row;  // 0-based
  std::uint32_t col;  // 0-based
  bool abs_row;
  bool abs_col;
};

bool range_op_left(const ASTNode& n) {
  switch (n.kind()) {
    case NodeKind::CellReference:
    case NodeKind::Range:
    case NodeKind::SheetRef:
    case NodeKind::UnresolvedSheetRef:
    case NodeKind::Function:
    case NodeKind::Paren:
    case NodeKind::RangeOp:
      return true;
    default:
      return false;
  }
}

struct BinaryInfo {
  BinaryOperator op;
  std::size_t len;
  std::uint32_t applies_up_to;  // the operator applies when b is at most this
  std::uint32_t right_power;
};

std::optional<BinaryInfo> binary_at(const Cursor& c) {
  switch (c.peek()) {
    case '=': return BinaryInfo{BinaryOperator::Eq, 1, 2, 3};
    case '<':
      if (c.peek(1) == '=') return BinaryInfo{BinaryOperator::Lte, 2, 2, 3};
      if (c.peek(1) == '>') return BinaryInfo{BinaryOperator::Neq, 2, 2, 3};
      return BinaryInfo{BinaryOperator::Lt, 1, 2, 3};
    case '>':
      if (c.peek(1) == '=') return BinaryInfo{BinaryOperator::Gte, 2, 2, 3};
      return BinaryInfo{BinaryOperator::Gt, 1, 2, 3};
    case '&': return BinaryInfo{BinaryOperator::Concat, 1, 4, 5};
    case '+': return BinaryInfo{BinaryOperator::Add, 1, 6, 7};
    case '-': return BinaryInfo{BinaryOperator::Sub, 1, 6, 7};
    case '*': return BinaryInfo{BinaryOperator::Mul, 1, 8, 9};
    case '/': return BinaryInfo{BinaryOperator::Div, 1, 8, 9};
    case '^': return BinaryInfo{BinaryOperator::Pow, 1, 11, 10};
    default: return std::nullopt;
  }
}

class Parser {
 public:
  Parser(std::string_view body, ReferenceResolver* resolver) : c_(body), body_start_(body.data()), resolver_(resolver) {}

  Result expression(std::uint32_t b);
  Cursor& cursor() { return c_; }
  const std::optional<ParseErrorKind>& recorded() const { return recorded_; }
  bool depth_flag() const { return depth_flag_; }

 private:
  struct DepthGuard {
    std::uint32_t& d;
    explicit DepthGuard(std::uint32_t& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  };

  std::unexpected<Failure> soft(const char* at) { return std::unexpected(Failure{false, at}); }
  std::unexpected<Failure> commit(const char* at) { return std::unexpected(Failure{true, at}); }
  std::uint64_t offset(const char* at) const { return static_cast<std::uint64_t>(at - body_start_); }
  void record(ParseErrorKind kind) { recorded_ = std::move(kind); }
  void record_if_none(ParseErrorCode code) {
    if (!recorded_) recorded_ = ParseErrorKind::of(code);
  }
  NodePtr leaf(NodePtr n) {
    height_ = 1;
    return n;
  }
  // Height of a node over children of height h.
  bool grow(std::uint32_t h) {
    height_ = h + 1;
    if (height_ <= kMaxTreeHeight) return true;
    depth_flag_ = true;
    record(ParseErrorKind::of(ParseErrorCode::NestingTooDeep));
    return false;
  }

  Result primary();
  Result name_led();
  Result function_call();
  std::expected<NodeList, Failure> argument_list();
  Result parenthesised();
  Result array_constant();
  Result table_reference();

  // References.
  CellRefTarget bind(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col);
  std::optional<CellToken> cell_token();
  NodePtr row_range(std::optional<SheetId> sheet);
  NodePtr column_range(std::optional<SheetId> sheet);
  NodePtr cell_forms(const CellToken& first, std::optional<SheetId> sheet);
  NodePtr reference_or_column(std::optional<SheetId> sheet);
  std::optional<std::string> sheet_prefix(bool unquoted);
  Result sheet_qualified(bool unquoted);

  Cursor c_;
  const char* body_start_;
  ReferenceResolver* resolver_;
  // Inside a prefix naming a sheet the resolver does not know: references
  // there name no cell (least of all one of the current sheet).
  bool unknown_sheet_ = false;
  std::optional<ParseErrorKind> recorded_;
  std::uint32_t depth_ = 0;
  bool depth_flag_ = false;
  std::uint32_t height_ = 0;  // height of the node that the last successful step built
};

Result Parser::expression(std::uint32_t b) {
  DepthGuard guard(depth_);
  if (depth_ > kMaxNestingDepth) {
    depth_flag_ = true;
    return soft(c_.p);
  }
  skip_whitespace(c_);
  NodePtr left;
  std::uint32_t h;
  if (char sign = c_.peek(); sign == '+' || sign == '-') {
    ++c_.p;
    skip_whitespace(c_);
    auto operand = expression(10);
    if (!operand) {
      record_if_none(ParseErrorCode::ExpectedOperand);
      return operand;
    }
    if (!grow(height_)) return soft(c_.p);
    left = make_node(node::UnaryOp{sign == '+' ? UnaryOperator::Plus : UnaryOperator::Minus, std::move(*operand)});
  } else {
    auto p = primary();
    if (!p) return p;
    left = std::move(*p);
  }
  h = height_;

  for (;;) {
    const char* before = c_.p;
    skip_whitespace(c_);
    char ch = c_.peek();
    if (ch == '%' && b <= 14) {
      ++c_.p;
      if (!grow(h)) return soft(c_.p);
      h = height_;
      left = make_node(node::UnaryOp{UnaryOperator::Percent, std::move(left)});
      continue;
    }
    if (b <= 15 && (is_letter(ch) || ch == '$') && is_reference_like(*left)) {
      const char* save = c_.p;
      auto right = primary();
      if (!right && right.error().committed) return right;
      if (right && is_reference_like(**right)) {
        if (!grow(std::max(h, height_))) return soft(c_.p);
        h = height_;
        left = make_node(node::BinaryOp{BinaryOperator::Intersect, std::move(left), std::move(*right)});
        continue;
      }
      c_.p = save;
    }
    if (ch == '(' && b <= 14 && (left->is<node::Paren>() || left->is<node::CallExpression>())) {
      const char* open = c_.p;
      ++c_.p;
      auto args = argument_list();
      if (!args && args.error().committed) return std::unexpected(args.error());
      if (args) {
        std::uint32_t hargs = height_;
        skip_whitespace(c_);
        if (c_.peek() != ')') {
          record(ParseErrorKind::unclosed_paren(offset(open)));
          return commit(c_.p);
        }
        ++c_.p;
        if (!grow(std::max(h, hargs))) return soft(c_.p);
        h = height_;
        left = make_node(node::CallExpression{std::move(left), std::move(*args)});
        continue;
      }
      c_.p = open;
    }
    if (ch == ':' && b <= 18 && range_op_left(*left)) {
      ++c_.p;
      skip_whitespace(c_);
      auto right = expression(19);
      if (!right) return right;
      if (!grow(std::max(h, height_))) return soft(c_.p);
      h = height_;
      left = make_node(node::RangeOp{std::move(left), std::move(*right)});
      continue;
    }
    if (auto op = binary_at(c_); op && b <= op->applies_up_to) {
      c_.p += op->len;
      skip_whitespace(c_);
      auto right = expression(op->right_power);
      if (!right) {
        record_if_none(ParseErrorCode::ExpectedOperand);
        return right;
      }
      if (!grow(std::max(h, height_))) return soft(c_.p);
      h = height_;
      left = make_node(node::BinaryOp{op->op, std::move(left), std::move(*right)});
      continue;
    }
    c_.p = before;
    break;
  }
  height_ = h;
  return left;
}

Result Parser::primary() {
  skip_whitespace(c_);
  if (depth_ > kMaxNestingDepth) {
    depth_flag_ = true;
    return soft(c_.p);
  }
  const char* start = c_.p;
  if (c_.at_end()) return soft(start);
  char ch = c_.peek();
  switch (ch) {
    case '"': {
      auto s = string_literal(c_, '"');
      if (!s) {
        record(ParseErrorKind::of(ParseErrorCode::MalformedString));
        return commit(start);
      }
      return leaf(make_node(node::Text{std::move(*s)}));
    }
    case '#': {
      auto e = error_literal(c_);
      if (!e) return soft(start);
      return leaf(make_node(node::Error{*e}));
    }
    case '\'':
    case '[':
      return sheet_qualified(false);
    case '(':
      return parenthesised();
    case '{':
      return array_constant();
    case '$':
      if (auto r = row_range(std::nullopt)) return leaf(std::move(r));
      if (auto r = reference_or_column(std::nullopt)) return leaf(std::move(r));
      return soft(start);
    default:
      break;
  }
  if (is_digit(ch)) {
    if (auto r = row_range(std::nullopt)) return leaf(std::move(r));
  }
  if (is_digit(ch) || ch == '.') {
    auto n = number_literal(c_);
    if (!n) return soft(start);
    return leaf(make_node(node::Number{*n}));
  }
  if (is_name_start(ch)) return name_led();
  return soft(start);
}

Result Parser::name_led() {
  const char* start = c_.p;
  const char* q = start + 1;
  while (q < c_.end && is_name_char(*q)) ++q;
  char next = q < c_.end ? *q : '\0';
  bool t_or_f = ascii_upper(*start) == 'T' || ascii_upper(*start) == 'F';

  if (next == '!') {
    if (auto r = sheet_qualified(true)) return r;
    c_.p = start;
  } else if (next == '(') {
    if (t_or_f)
      if (auto b = boolean_literal(c_)) return leaf(make_node(node::Boolean{*b}));
    if (auto r = function_call()) return r;
    c_.p = start;
    return soft(start);
  } else if (next == '[') {
    if (auto r = table_reference()) return r;
    c_.p = start;
  }

  if (t_or_f)
    if (auto b = boolean_literal(c_)) return leaf(make_node(node::Boolean{*b}));
  if (auto r = column_range(std::nullopt)) return leaf(std::move(r));
  if (auto tok = cell_token()) {
    if (!is_word_char(c_.peek())) return leaf(cell_forms(*tok, std::nullopt));
    c_.p = start;
  } else {
    if (auto r = function_call()) return r;
    c_.p = start;
  }
  if (auto name = name_token(c_)) {
    const char* after = c_.p;
    skip_whitespace(c_);
    if (c_.peek() != '(') {
      c_.p = after;
      return leaf(make_node(node::Identifier{std::string(*name)}));
    }
  }
  c_.p = start;
  return soft(start);
}

Result Parser::function_call() {
  const char* start = c_.p;
  if (depth_ > kMaxNestingDepth) {
    depth_flag_ = true;
    return soft(start);
  }
  auto name = name_token(c_);
  if (!name) return soft(start);
  skip_whitespace(c_);
  if (c_.peek() != '(') {
    c_.p = start;
    return soft(start);
  }
  const char* open = c_.p;
  ++c_.p;
  auto args = argument_list();
  if (!args) {
    if (args.error().committed) return std::unexpected(args.error());
    if (!depth_flag_) record(ParseErrorKind::of(ParseErrorCode::ExpectedArgument));
    return commit(args.error().at);
  }
  std::uint32_t h = height_;
  skip_whitespace(c_);
  if (c_.peek() != ')') {
    record(ParseErrorKind::unclosed_paren(offset(open)));
    return commit(c_.p);
  }
  ++c_.p;
  if (!grow(h)) return soft(c_.p);
  return make_node(node::Function{intern_function_name(*name), std::move(*args)});
}

// Leaves height_ at the tallest argument's height (0 for none).
std::expected<NodeList, Failure> Parser::argument_list() {
  NodeList args;
  args.reserve(4);
  std::uint32_t h = 0;
  skip_whitespace(c_);
  if (c_.peek() == ')') {
    height_ = 0;
    return args;
  }
  if (c_.peek() == ',') {
    args.push_back(make_node(node::Omitted{}));
    h = 1;
  } else {
    auto first = expression(0);
    if (!first) return std::unexpected(first.error());
    h = height_;
    args.push_back(std::move(*first));
  }
  for (;;) {
    skip_whitespace(c_);
    if (c_.peek() != ',') break;
    if (args.size() >= kMaxArguments) {
      record(ParseErrorKind::of(ParseErrorCode::TooManyArguments));
      return std::unexpected(Failure{true, c_.p});
    }
    ++c_.p;
    skip_whitespace(c_);
    char ch = c_.peek();
    if (c_.at_end() || ch == ',' || ch == ')') {
      args.push_back(make_node(node::Omitted{}));
      h = std::max<std::uint32_t>(h, 1);
      continue;
    }
    auto arg = expression(0);
    if (!arg) return std::unexpected(arg.error());
    h = std::max(h, height_);
    args.push_back(std::move(*arg));
  }
  height_ = h;
  return args;
}

Result Parser::parenthesised() {
  const char* open = c_.p;
  ++c_.p;
  skip_whitespace(c_);
  auto inner = expression(0);
  if (!inner) {
    if (inner.error().committed) return inner;
    if (!depth_flag_) record(ParseErrorKind::of(ParseErrorCode::ExpectedExpression));
    return commit(inner.error().at);
  }
  std::uint32_t h = height_;
  skip_whitespace(c_);
  if (c_.peek() == ')') {
    ++c_.p;
    if (!grow(h)) return soft(c_.p);
    return make_node(node::Paren{std::move(*inner)});
  }
  if (c_.peek() == ',' && is_reference_like(**inner)) {
    NodeList members;
    members.push_back(std::move(*inner));
    while (c_.peek() == ',') {
      ++c_.p;
      skip_whitespace(c_);
      auto next = expression(0);
      if (!next) return next;
      h = std::max(h, height_);
      members.push_back(std::move(*next));
      skip_whitespace(c_);
    }
    if (c_.peek() == ')') {
      ++c_.p;
      if (!grow(h)) return soft(c_.p);
      return make_node(node::Union{std::move(members)});
    }
  }
  record(ParseErrorKind::unclosed_paren(offset(open)));
  return commit(c_.p);
}

Result Parser::array_constant() {
  const char* open = c_.p;
  ++c_.p;
  skip_whitespace(c_);
  node::Array array;
  NodeList row;
  auto element = [&]() -> bool {
    auto e = array_element(c_);
    if (!e) return false;
    row.push_back(std::move(*e));
    return true;
  };
  if (!element()) {
    c_.p = open;
    return soft(open);
  }
  for (;;) {
    skip_whitespace(c_);
    char ch = c_.peek();
    if (ch == ',' || ch == ';') {
      ++c_.p;
      skip_whitespace(c_);
      if (ch == ';') array.rows.push_back(std::move(row)), row = NodeList{};
      if (!element()) {
        c_.p = open;
        return soft(open);
      }
      continue;
    }
    array.rows.push_back(std::move(row));
    skip_whitespace(c_);
    if (c_.peek() == '}') {
      ++c_.p;
      height_ = 3;  // array, sign, number
      return make_node(std::move(array));
    }
    record(ParseErrorKind::unclosed_brace(offset(open)));
    return commit(c_.p);
  }
}

Result Parser::table_reference() {
  const char* start = c_.p;
  auto name = name_token(c_);
  if (!name || c_.peek() != '[') {
    c_.p = start;
    return soft(start);
  }
  auto extent = structured_ref_extent(c_.rest());
  if (!extent) {
    c_.p = start;
    return soft(start);
  }
  std::string_view text(start, name->size() + *extent);
  auto ref = parse_structured_reference(text);
  if (!ref) {
    c_.p = start;
    return soft(start);
  }
  c_.p = start + text.size();
  return leaf(make_node(node::StructuredRef{std::move(*ref)}));
}

// ---- References ----

CellRefTarget Parser::bind(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) {
  if (!resolver_ || unknown_sheet_) return PositionalTarget{sheet, row, col};
  if (!sheet) sheet = resolver_->current_sheet();
  return resolver_->resolve_cell(sheet, row, col);
}

std::optional<CellToken> Parser::cell_token() {
  const char* start = c_.p;
  bool abs_col = dollar(c_);
  auto col = column_letters(c_);
  if (col && *col >= 1 && *col <= base::kMaxCols) {
    bool abs_row = dollar(c_);
    auto row = row_digits(c_);
    if (row && *row >= 1 && *row <= base::kMaxRows) return CellToken{*row - 1, *col - 1, abs_row, abs_col};
  }
  c_.p = start;
  return std::nullopt;
}

// Whole rows and columns stay positional: binding their far corners would
// mint identities at the sheet's last row or column and grow the grid to it.
NodePtr Parser::row_range(std::optional<SheetId> sheet) {
  const char* start = c_.p;
  bool abs1 = dollar(c_);
  auto r1 = row_digits(c_);
  if (r1 && *r1 >= 1 && *r1 <= base::kMaxRows && c_.peek() == ':') {
    ++c_.p;
    bool abs2 = dollar(c_);
    auto r2 = row_digits(c_);
    if (r2 && *r2 >= 1 && *r2 <= base::kMaxRows) {
      RangeRef range{PositionalTarget{sheet, *r1 - 1, 0}, PositionalTarget{sheet, *r2 - 1, kLastCol}, AbsFlags{abs1, false},
                     AbsFlags{abs2, false}, RangeType::RowRange};
      return make_node(node::Range{std::move(range)});
    }
  }
  c_.p = start;
  return nullptr;
}

NodePtr Parser::column_range(std::optional<SheetId> sheet) {
  const char* start = c_.p;
  auto letters_end = [&](bool& abs) -> std::optional<std::uint32_t> {
    abs = dollar(c_);
    auto col = column_letters(c_);
    if (!col || *col < 1 || *col > base::kMaxCols) return std::nullopt;
    if (c_.peek() == '$' || is_digit(c_.peek())) return std::nullopt;
    return *col;
  };
  bool abs1 = false;
  bool abs2 = false;
  if (auto c1 = letters_end(abs1); c1 && c_.peek() == ':') {
    ++c_.p;
    if (auto c2 = letters_end(abs2)) {
      RangeRef range{PositionalTarget{sheet, 0, *c1 - 1}, PositionalTarget{sheet, kLastRow, *c2 - 1}, AbsFlags{false, abs1},
                     AbsFlags{false, abs2}, RangeType::ColumnRange};
      return make_node(node::Range{std::move(range)});
    }
  }
  c_.p = start;
  return nullptr;
}

NodePtr Parser::cell_forms(const CellToken& first, std::optional<SheetId> sheet) {
  if (c_.peek() == ':') {
    const char* colon = c_.p;
    ++c_.p;
    const char* second = c_.p;
    if (auto tok = cell_token(); tok && !is_word_char(c_.peek())) {
      RangeRef range{bind(sheet, first.row, first.col), bind(sheet, tok->row, tok->col),
                     AbsFlags{first.abs_row, first.abs_col}, AbsFlags{tok->abs_row, tok->abs_col},
                     RangeType::CellRange};
      return make_node(node::Range{std::move(range)});
    }
    c_.p = second;
    bool abs = dollar(c_);
    auto col = column_letters(c_);
    if (col && *col >= 1 && *col <= base::kMaxCols && c_.peek() != '$' && !is_digit(c_.peek())) {
      RangeRef range{bind(sheet, 0, first.col), bind(sheet, kLastRow, *col - 1), AbsFlags{false, first.abs_col},
                     AbsFlags{false, abs}, RangeType::ColumnRange};
      return make_node(node::Range{std::move(range)});
    }
    c_.p = second;
    if (c_.starts_with("#REF!")) {
      c_.p += 5;
      ref_error_tail(c_);
      return make_node(node::Error{CellErrorKind::Ref});
    }
    c_.p = colon;
  }
  return make_node(node::CellReference{CellRefNode{bind(sheet, first.row, first.col), first.abs_row, first.abs_col}});
}

NodePtr Parser::reference_or_column(std::optional<SheetId> sheet) {
  if (auto r = column_range(sheet)) return r;
  const char* start = c_.p;
  auto tok = cell_token();
  if (!tok) return nullptr;
  if (is_word_char(c_.peek())) {
    c_.p = start;
    return nullptr;
  }
  return cell_forms(*tok, sheet);
}

// The sheet name before "!" (the "!" is consumed), workbook prefix dropped.
std::optional<std::string> Parser::sheet_prefix(bool unquoted) {
  auto drop_book = [](std::string name) {
    if (!name.empty() && name.front() == '[') {
      auto close = name.find(']');
      if (close != std::string::npos) name.erase(0, close + 1);
    }
    return name;
  };
  std::optional<std::string> name;
  if (unquoted) {
    if (!is_letter(c_.peek()) && c_.peek() != '_') return std::nullopt;
    const char* p = c_.p;
    while (p < c_.end && is_word_char(*p)) ++p;
    name.emplace(c_.p, p);
    c_.p = p;
  } else if (c_.peek() == '\'') {
    auto quoted = string_literal(c_, '\'');
    if (!quoted) return std::nullopt;
    name = drop_book(std::move(*quoted));
  } else if (c_.peek() == '[') {
    auto rest = c_.rest();
    auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    c_.p += close + 1;
    if (c_.peek() == '\'') {
      auto quoted = string_literal(c_, '\'');
      if (!quoted) return std::nullopt;
      name = drop_book(std::move(*quoted));
    } else {
      const char* p = c_.p;
      while (p < c_.end && is_word_char(*p)) ++p;
      if (p == c_.p) return std::nullopt;
      name.emplace(c_.p, p);
      c_.p = p;
    }
  } else {
    return std::nullopt;
  }
  if (c_.peek() != '!') return std::nullopt;
  ++c_.p;
  return name;
}

Result Parser::sheet_qualified(bool unquoted) {
  const char* start = c_.p;
  auto name = sheet_prefix(unquoted);
  if (!name) {
    c_.p = start;
    return soft(start);
  }
  std::optional<SheetId> sheet = resolver_ ? resolver_->sheet_id_by_name(*name) : std::nullopt;
  const bool outer_unknown = std::exchange(unknown_sheet_, !sheet);
  NodePtr inner = row_range(sheet);
  if (!inner) inner = reference_or_column(sheet);
  unknown_sheet_ = outer_unknown;
  if (!inner) {
    const char* before = c_.p;
    if (auto id = name_token(c_)) {
      const char* after = c_.p;
      skip_whitespace(c_);
      if (c_.peek() != '(') {
        c_.p = after;
        inner = make_node(node::Identifier{std::string(*id)});
      } else {
        c_.p = before;
      }
    }
  }
  if (!inner && c_.starts_with("#REF!")) {
    c_.p += 5;
    ref_error_tail(c_);
    inner = make_node(node::Error{CellErrorKind::Ref});
  }
  if (!inner) {
    c_.p = start;
    return soft(start);
  }
  height_ = 2;
  if (sheet) return make_node(node::SheetRef{*sheet, std::move(inner)});
  return make_node(node::UnresolvedSheetRef{std::move(*name), std::move(inner)});
}

}  // namespace

std::expected<ParsedFormula, ParseError> parse_formula(std::string_view text, ReferenceResolver* resolver) {
  const auto total = text.size();
  auto error = [&](ParseErrorKind kind, std::size_t position) {
    return std::unexpected(ParseError{std::move(kind), base::saturating_int<std::uint32_t>(position),
                                      base::saturating_int<std::uint32_t>(total)});
  };
  std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return error(ParseErrorKind::of(ParseErrorCode::EmptyFormula), 0);
  const char* trimmed_end = trimmed.data() + trimmed.size();
  // Offsets count back from the end of the given text.
  auto position_of = [&](const char* at) {
    return total - static_cast<std::size_t>(trimmed_end - at);
  };
  std::string_view body = trimmed;
  if (body.front() == '=') body.remove_prefix(1);
  while (!body.empty() && is_whitespace(body.front())) body.remove_prefix(1);
  if (body.empty()) return error(ParseErrorKind::of(ParseErrorCode::EmptyFormula), 1);

  Parser parser(body, resolver);
  auto result = parser.expression(0);
  if (!result) {
    ParseErrorKind kind = parser.recorded()  ? *parser.recorded()
                          : parser.depth_flag() ? ParseErrorKind::of(ParseErrorCode::NestingTooDeep)
                                                : ParseErrorKind::of(ParseErrorCode::UnexpectedToken);
    return error(std::move(kind), position_of(result.error().at));
  }
  Cursor& c = parser.cursor();
  const char* consumed_end = c.p;
  skip_whitespace(c);
  if (!c.at_end()) return error(ParseErrorKind::of(ParseErrorCode::TrailingInput), position_of(c.p));
  return ParsedFormula{std::move(*result), 0,
                       base::saturating_int<std::uint32_t>(static_cast<std::size_t>(consumed_end - body.data()))};
}

}  // namespace formula
