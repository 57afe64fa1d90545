// The block and label pass. Statements only record here what they declare and use; the checks
// run when the external procedure ends, because a label or a DECLARE may come after its use.
#include "pli_scopes.h"

#include <algorithm>

namespace fort2pli::pli {
namespace {

// The table's counts are inclusive at both ends, and check_builtin tests max only when it is not
// negative.
struct Builtin {
  std::string_view name;
  int min, max;  // arguments; max -1: no limit
};

// The built-in functions of the F compiler that take arguments.
constexpr Builtin kBuiltins[] = {
    {"ABS", 1, 1},      {"ADD", 3, 4},      {"ALL", 1, 1},       {"ANY", 1, 1},
    {"ATAN", 1, 2},     {"ATAND", 1, 2},    {"ATANH", 1, 1},     {"BINARY", 1, 3},
    {"BIT", 1, 2},      {"BOOL", 3, 3},     {"CEIL", 1, 1},      {"CHAR", 1, 2},
    {"COMPLEX", 2, 2},  {"CONJG", 1, 1},    {"COS", 1, 1},       {"COSD", 1, 1},
    {"COSH", 1, 1},     {"DECIMAL", 1, 3},  {"DIM", 2, 2},       {"DIVIDE", 3, 4},
    {"ERF", 1, 1},      {"ERFC", 1, 1},     {"EXP", 1, 1},       {"FIXED", 1, 3},
    {"FLOAT", 1, 2},    {"FLOOR", 1, 1},    {"HBOUND", 2, 2},    {"HIGH", 1, 1},
    {"IMAG", 1, 1},     {"INDEX", 2, 2},    {"LBOUND", 2, 2},    {"LENGTH", 1, 1},
    {"LOG", 1, 1},      {"LOG10", 1, 1},    {"LOG2", 1, 1},      {"LOW", 1, 1},
    {"MAX", 2, -1},     {"MIN", 2, -1},     {"MOD", 2, 2},       {"MULTIPLY", 3, 4},
    {"POLY", 2, 2},     {"PRECISION", 2, 3}, {"PROD", 1, 1},     {"REAL", 1, 1},
    {"REPEAT", 2, 2},   {"ROUND", 2, 2},    {"SIGN", 1, 1},      {"SIN", 1, 1},
    {"SIND", 1, 1},     {"SINH", 1, 1},     {"SQRT", 1, 1},      {"STRING", 1, 1},
    {"SUBSTR", 2, 3},   {"SUM", 1, 1},      {"TAN", 1, 1},       {"TAND", 1, 1},
    {"TANH", 1, 1},     {"TRANSLATE", 2, 3}, {"TRUNC", 1, 1},    {"UNSPEC", 1, 1},
    {"VERIFY", 2, 2},
};

// Built-in functions whose first argument is an array.
constexpr std::string_view kArrayBuiltins[] = {"ALL", "ANY", "DIM", "HBOUND", "LBOUND",
                                               "POLY", "PROD", "SUM"};
// Built-in names that may receive a value.
constexpr std::string_view kPseudoVariables[] = {"COMPLEX", "IMAG", "REAL", "STRING",
                                                 "SUBSTR", "UNSPEC"};

// Null means the name is not in the table; check_builtin then takes it for an external entry and
// lets any arguments pass.
const Builtin* builtin(const std::string& name) {
  for (const Builtin& b : kBuiltins)
    if (b.name == name) return &b;
  return nullptr;
}

// The size test has to come first: this form of std::equal reads as many elements of `path` as
// `prefix` has. {0} is a prefix of {0, 2}, and so is the empty path; {0, 1} is not.
bool is_prefix(const std::vector<int>& prefix, const std::vector<int>& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::string count(int n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Goes by kind, so a variable declared LABEL is not a label here: its kind is kDeclared and only
// its `label` flag is set.
bool is_label(const Name& n) { return n.kind == NameKind::kLabel || n.kind == NameKind::kFormat; }
bool is_entry(const Name& n) { return n.kind == NameKind::kEntry || n.entry; }

}  // namespace

// The parent is taken from current_ before current_ moves to the new block. group_base notes how
// many DO groups are open already, so that in_repetitive_group can leave those out.
void Scopes::open(Block b) {
  b.parent = current_;
  b.group_base = groups_.size();
  blocks_.push_back(std::move(b));
  current_ = static_cast<int>(blocks_.size()) - 1;
}

// The first procedure opens two blocks: block 0, which receives the external entry names, and
// block 1, the procedure itself. Nested procedures open one.
void Scopes::open_procedure(bool main) {
  if (outside()) open(Block{});  // the external names
  Block b;
  b.main = main;
  open(std::move(b));
}

void Scopes::open_begin(bool on_unit) {
  Block b;
  b.procedure = false;
  b.on_unit = on_unit;
  open(std::move(b));
}

// A closed block stays in blocks_, because its uses are checked later. Once only block 0 would
// remain open, the external procedure has ended: the checks run over all its blocks, and clearing
// them makes outside() true again, so the next procedure starts from block 0.
void Scopes::close_block() {
  current_ = blocks_[current_].parent;
  if (current_ != 0) return;
  check_procedure();
  blocks_.clear();
  current_ = -1;
}

// Each repetitive group gets a fresh id, so two loops one after the other differ and a label in
// the first is not taken to be in the second. Other groups push -1, which keeps close_group's pop
// in step.
void Scopes::open_group(bool repetitive) { groups_.push_back(repetitive ? next_group_++ : -1); }
void Scopes::close_group() { groups_.pop_back(); }

// Looks only at groups opened since the current block was, so a begin block inside a loop is not
// itself in a repetitive group until it opens one.
bool Scopes::in_repetitive_group() const {
  const std::size_t base = blocks_[current_].group_base;
  return std::any_of(groups_.begin() + base, groups_.end(), [](int g) { return g >= 0; });
}

bool Scopes::in_begin_block() const { return !blocks_[current_].procedure; }

// Walks out of the begin blocks to the innermost procedure. A block must be open, since current_
// is used as an index.
bool Scopes::main_procedure() const {
  int b = current_;
  while (!blocks_[b].procedure) b = blocks_[b].parent;
  return blocks_[b].main;
}

// The walk stops at the first procedure, so a procedure nested in an ON-unit does not count as
// being in it.
bool Scopes::in_on_unit() const {
  for (int b = current_; !blocks_[b].procedure; b = blocks_[b].parent)
    if (blocks_[b].on_unit) return true;
  return false;
}

// Unlike in_repetitive_group, this takes the groups around the current block too, so that paths
// recorded in different blocks can be compared. With groups_ {0, -1, 2} the path is {0, 2}.
std::vector<int> Scopes::repetitive_path() const {
  std::vector<int> path;
  for (int g : groups_)
    if (g >= 0) path.push_back(g);
  return path;
}

void Scopes::problem(const Site& site, std::string message) {
  problems_.push_back({site.line, std::move(message), site.text});
}

// The first definition stays in the map; a later one is reported and otherwise dropped, so uses
// are checked against the first.
void Scopes::define(int block, const std::string& name, Name n, const Site& site) {
  n.block = block;
  auto [it, fresh] = blocks_[block].names.emplace(name, n);
  if (fresh) return;
  if (is_label(n) && is_label(it->second))
    problem(site, "label " + name + " is defined more than once in this block");
  else
    problem(site, name + " is declared more than once in this block");
}

// The path has to be copied now: groups_ will have changed by the time check_goto compares it.
void Scopes::label(const std::string& name, const Site& site, bool format) {
  Name n;
  n.kind = format ? NameKind::kFormat : NameKind::kLabel;
  n.groups = repetitive_path();
  define(current_, name, n, site);
}

// Steps out to the innermost procedure and then to its parent, so the name is visible to the
// procedure's siblings as well as inside it. For an external procedure the parent is block 0.
void Scopes::entry_name(const std::string& name, const Site& site) {
  int b = current_;
  while (!blocks_[b].procedure) b = blocks_[b].parent;
  Name n;
  n.kind = NameKind::kEntry;
  define(blocks_[b].parent, name, n, site);
}

// RETURNS alone makes the name an entry. The kind stays kDeclared even then, which is why is_entry
// tests the flag as well as the kind. The declaration is also stored whole, since its bounds and
// length can be judged only when the block's parameters are known.
void Scopes::declare(const Declaration& d) {
  Name n;
  n.dims = static_cast<int>(d.bounds.size());
  auto has = [&](const char* a) { return d.attributes.count(a) > 0; };
  n.label = has("LABEL");
  n.entry = has("ENTRY") || has("RETURNS");
  n.file = has("FILE");
  n.string = has("CHARACTER") || has("BIT");
  define(current_, d.name, n, d.site);
  blocks_[current_].declarations.push_back(d);
}

// Kept apart from `names`, so that a DECLARE describing the parameter is not taken for a second
// declaration.
void Scopes::parameter(const std::string& name, const Site& site) {
  blocks_[current_].parameters.emplace(name, site);
}

void Scopes::use(Use u) {
  u.groups = repetitive_path();
  blocks_[current_].uses.push_back(std::move(u));
}

// mark and rollback must be called in the same block, as both work on the current block's uses.
// Rollback drops the uses recorded since the mark; labels and declarations stay.
std::size_t Scopes::mark() const { return blocks_[current_].uses.size(); }
void Scopes::rollback(std::size_t mark) { blocks_[current_].uses.resize(mark); }

// The declaration a name has in `block`: its own, one of a block around it, or a parameter
// that no DECLARE describes (a scalar of default attributes).
std::optional<Name> Scopes::find(int block, const std::string& name) const {
  // Goes outwards until the parent is -1, past block 0. In each block `names` is tried before
  // `parameters`, so a parameter with a DECLARE has the dimensions and attributes given there.
  for (int b = block; b >= 0; b = blocks_[b].parent) {
    const Block& here = blocks_[b];
    if (auto it = here.names.find(name); it != here.names.end()) return it->second;
    if (here.parameters.count(name)) {
      Name n;
      n.block = b;
      return n;
    }
  }
  return std::nullopt;
}

void Scopes::check_procedure() {
  // Block 0 is left out because it holds nothing but entry names. Problems come out block by block
  // in the order the blocks were opened, not in line order.
  for (std::size_t b = 1; b < blocks_.size(); ++b) {
    const Block& block = blocks_[b];
    for (const auto& [name, site] : block.parameters)
      if (auto it = block.names.find(name);
          it != block.names.end() && it->second.kind != NameKind::kDeclared)
        problem(site, name + " is both a parameter and a label or entry name of this block");
    for (const Declaration& d : block.declarations) check_declaration(block, d);
    for (const Use& u : block.uses) check_use(static_cast<int>(b), u);
  }
}

// What a parameter may and may not be given, and what only a parameter may be.
void Scopes::check_declaration(const Block& b, const Declaration& d) {
  auto has = [&](const char* a) { return d.attributes.count(a) > 0; };
  auto any_bound = [&](auto pred) { return std::any_of(d.bounds.begin(), d.bounds.end(), pred); };
  const bool stars = any_bound([](Form f) { return f == Form::kStar; });
  const std::string& x = d.name;
  if (b.parameters.count(x)) {
    if (has("INITIAL")) problem(d.site, "INITIAL cannot be given for the parameter " + x);
    for (const char* storage : {"EXTERNAL", "STATIC", "AUTOMATIC"})
      if (has(storage)) problem(d.site, "the parameter " + x + " cannot be " + storage);
    // (*, *) and (10, 20) pass; (*, 10) is reported, having a star and a bound that is none.
    if (stars && any_bound([](Form f) { return f != Form::kStar; }))
      problem(d.site, "the bounds of the parameter " + x + " must be all * or none");
    if (any_bound([](Form f) { return f == Form::kSigned || f == Form::kExpression; }))
      problem(d.site, "the bounds of the parameter " + x +
                          " must be unsigned decimal integer constants or *");
    if (d.length == Form::kSigned || d.length == Form::kExpression)
      problem(d.site, "the length of the parameter " + x + " must be a constant or *");
    // The rules below are for names that are not parameters; going on would report every * of a
    // parameter.
    return;
  }
  if (stars) problem(d.site, "bounds * are only for a parameter, and " + x + " is none");
  if (d.length == Form::kStar)
    problem(d.site, "a length * is only for a parameter, and " + x + " is none");
  // A signed constant is accepted as a bound, as in (-5:5), but not as a length.
  if (has("STATIC") || has("EXTERNAL")) {
    if (any_bound([](Form f) { return f == Form::kExpression; }))
      problem(d.site, "the STATIC array " + x + " needs constant bounds");
    if (d.length == Form::kExpression || d.length == Form::kSigned)
      problem(d.site, "the STATIC string " + x + " needs a constant length");
  }
}

void Scopes::check_use(int block, const Use& u) {
  // One lookup serves every kind of use, but each treats an unknown name differently: CALL and
  // FILE let it pass, while GO TO, R(...) and label lists report it.
  std::optional<Name> n = find(block, u.name);
  switch (u.kind) {
    case UseKind::kGoTo:
      return check_goto(u, n);
    case UseKind::kRemote:
      return check_remote(block, u, n);
    case UseKind::kLabelList:
      if (!n || !is_label(*n)) problem(u.site, "the label " + u.name + " is not known in this block");
      return;
    case UseKind::kCall:
      if (n && !is_entry(*n))
        problem(u.site, "CALL " + u.name + ": " + u.name + " is not declared as an entry name");
      return;
    case UseKind::kFile:
      if (n && !n->file) problem(u.site, u.name + " names a file but is declared without FILE");
      return;
    case UseKind::kReference:
      return check_reference(block, u, n);
    case UseKind::kTarget:
      return check_target(block, u, n);
    case UseKind::kLabelValue: {
      // Only a value that turns out to be a label constant matters here; assigning an ordinary
      // variable passes. An undeclared target is reported too, since nothing made it LABEL.
      std::optional<Name> value = find(block, u.value);
      if (value && is_label(*value) && !(n && n->label))
        problem(u.site, "the label " + u.value + " is assigned to " + u.name +
                            ", which is not declared LABEL");
      return;
    }
  }
}

void Scopes::check_goto(const Use& u, const std::optional<Name>& n) {
  const std::string head = "GO TO " + u.name + ": ";
  if (!n) return problem(u.site, head + "no label " + u.name + " is known here");
  switch (n->kind) {
    case NameKind::kFormat:
      return problem(u.site, head + u.name + " labels a FORMAT statement");
    case NameKind::kEntry:
      return problem(u.site, head + u.name + " is an entry name, not a label");
    case NameKind::kLabel:
      if (u.args >= 0) return problem(u.site, head + "a label constant takes no subscripts");
      // Every repetitive group around the label must also be around the GO TO. From groups {0, 2}
      // to a label in {0} is a jump outwards and passes; from {0} to a label in {0, 2} enters a
      // loop and is reported.
      if (!is_prefix(n->groups, u.groups))
        problem(u.site, head + "the label is inside a repetitive DO group the GO TO is not in");
      return;
    case NameKind::kDeclared:
      if (!n->label) return problem(u.site, head + u.name + " is not declared LABEL");
      if (n->dims > 0 && u.args < 0)
        return problem(u.site, head + u.name + " is a LABEL array: GO TO takes one element");
      return check_subscripts(u, *n);
  }
}

void Scopes::check_remote(int block, const Use& u, const std::optional<Name>& n) {
  const std::string head = "R(" + u.name + "): ";
  // A LABEL variable is accepted as it is: which FORMAT it will hold is not known from its
  // declaration.
  if (n && n->kind == NameKind::kDeclared && n->label) return;
  if (!n || n->kind != NameKind::kFormat)
    return problem(u.site, head + u.name + " is not the label of a FORMAT statement");
  // find also searches the surrounding blocks, so a FORMAT label found further out still has to be
  // rejected here.
  if (n->block != block)
    problem(u.site, head + "the FORMAT statement is not in the same block");
}

// Without a parenthesised list args is -1 and the name stands for the whole variable, which
// passes. Two dimensions used with one subscript give "has 2 dimensions but 1 subscript".
void Scopes::check_subscripts(const Use& u, const Name& n) {
  if (u.args < 0 || n.dims == u.args) return;
  if (n.dims == 0)
    problem(u.site, u.name + " is not declared as an array: it takes no subscripts");
  else
    problem(u.site, u.name + " has " + count(n.dims, "dimension") + " but " +
                        count(u.args, "subscript"));
}

// A declaration hides the built-in function of the same name, so the table is consulted only when
// nothing was found. Arguments of an entry name are not counted.
void Scopes::check_reference(int block, const Use& u, const std::optional<Name>& n) {
  if (!n) return check_builtin(block, u);
  if (is_label(*n)) return problem(u.site, u.name + " is a label: it takes no arguments");
  if (!is_entry(*n)) check_subscripts(u, *n);
}

// A name nobody declared, followed by arguments, is a built-in function when it has a built-in
// name; otherwise it is an external entry and any arguments will do.
void Scopes::check_builtin(int block, const Use& u) {
  const Builtin* b = builtin(u.name);
  if (!b) return;
  // The wording follows the row: MAX (2, -1) wants "at least 2 arguments", MOD (2, 2) "2
  // arguments" and SUBSTR (2, 3) "2 to 3 arguments".
  if (u.args < b->min || (b->max >= 0 && u.args > b->max)) {
    std::string wanted = b->max < 0 ? "at least " + count(b->min, "argument")
                         : b->min == b->max ? count(b->min, "argument")
                                            : std::to_string(b->min) + " to " +
                                                  count(b->max, "argument");
    return problem(u.site, "the built-in function " + u.name + " takes " + wanted + ", not " +
                               std::to_string(u.args));
  }
  if (u.name == "FIXED" || u.name == "FLOAT") {
    // Argument 0 is the value to convert, so the loop starts at 1. Only the third argument may
    // carry a sign: FIXED(X, 5, -2) passes and FIXED(X, -5) does not.
    for (std::size_t i = 1; i < u.shapes.size(); ++i)
      if (u.shapes[i].form != Form::kUnsigned && !(i == 2 && u.shapes[i].form == Form::kSigned))
        return problem(u.site, u.name + ": the precision must be decimal integer constants");
  }
  // Only a bare name can be looked up; for a subscripted reference or a larger expression
  // Shape::name is empty and the test is skipped.
  if (among(kArrayBuiltins, u.name) && !u.shapes.empty() && !u.shapes[0].name.empty()) {
    std::optional<Name> arg = find(block, u.shapes[0].name);
    if (!arg || (arg->kind == NameKind::kDeclared && arg->dims == 0))
      problem(u.site, u.name + ": its first argument " + u.shapes[0].name + " is not an array");
  }
}

void Scopes::check_target(int block, const Use& u, const std::optional<Name>& n) {
  // Entry names and labels are ruled out before the subscripts are compared, and any declared name
  // is settled before pseudo-variables are considered, so an array called REAL is treated as an
  // array.
  if (n && is_entry(*n))
    return problem(u.site, u.name + " is an entry name: it cannot be given a value");
  if (n && is_label(*n))
    return problem(u.site, u.name + " is a label constant: it cannot be given a value");
  if (n) return check_subscripts(u, *n);
  // An undeclared name without a list passes as a plain variable; with one it must be a
  // pseudo-variable.
  if (u.args < 0) return;
  if (among(kPseudoVariables, u.name)) return check_pseudo_variable(block, u);
  problem(u.site, u.name + " is not declared as an array: it takes no subscripts");
}

// A built-in name that receives a value: its arguments as the function's, and the string
// SUBSTR assigns to a string variable (p.307).
void Scopes::check_pseudo_variable(int block, const Use& u) {
  check_builtin(block, u);
  if (u.name != "SUBSTR" || u.shapes.empty()) return;
  const Shape& string = u.shapes[0];
  // Uses `reference` rather than `name`, so an array element such as SUBSTR(A(I), 1, 2) is
  // accepted as a variable. A constant or a compound expression leaves it empty.
  if (string.reference.empty())
    return problem(u.site, "SUBSTR as a target: its first argument is not a variable");
  std::optional<Name> n = find(block, string.reference);
  // An undeclared name is reported as well, since only CHARACTER or BIT in a declaration sets
  // `string`; so is an entry name, even one that has such an attribute.
  if (!n || !n->string || is_entry(*n))
    problem(u.site, "SUBSTR as a target: " + string.reference + " is not a string variable");
}

}  // namespace fort2pli::pli
